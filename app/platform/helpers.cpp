/*
 * Implements the shared text, path, temporary-file and version helpers; most are pure functions of
 * their arguments. TempFileName builds on TempPath, and VersionNumber() on VersionInfo.
 * ConvertDatesInFolder combines FindFiles, TextFile, the comma-text functions and the two format
 * records of formats.h to repair the first column of data files.
 */
#include "platform/helpers.h"

#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/textfile.h"
#include "platform/version.h"

namespace faldmark {

QString Capitalise(const QString& text) {
    QString out = text.toLower();
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return out;
}

QString QuoteIfNeeded(const QString& text) {
    // A text with neither blank nor comma comes back even when quoted; "a b" becomes "\"a b\"",
    // while "\"a b" gets only its closing quote.
    if (!text.contains(u' ') && !text.contains(u',')) return text;
    QString out = text;
    if (!out.startsWith(u'"')) out.prepend(u'"');
    if (!out.endsWith(u'"')) out.append(u'"');
    return out;
}

QStringList Split(const QString& text, QChar separator) {
    QString rest = text.startsWith(separator) ? text.mid(1) : text;
    return rest.split(separator);
}

QString Bracketed(const QString& text, bool square) {
    qsizetype open = text.indexOf(square ? u'[' : u'(');
    qsizetype close = text.indexOf(square ? u']' : u')');
    // Only the first of each bracket is looked at, so "a)b(c)" finds ")" at 1 before "(" at 3 and
    // gives empty, not "c".
    if (open < 0 || close < 0 || open > close) return QString();
    return text.mid(open + 1, close - open - 1);
}

QString RemoveBracketed(const QString& text, bool square) {
    qsizetype open = text.indexOf(square ? u'[' : u'(');
    qsizetype close = text.indexOf(square ? u']' : u')');
    if (open < 0 || close < 0 || open > close) return text;
    return text.left(open) + text.mid(close + 1);
}

QString WithSlash(const QString& text) { return text.endsWith(u'/') ? text : text + u'/'; }
QString WithBackslash(const QString& text) { return text.endsWith(u'\\') ? text : text + u'\\'; }

QString TempPath() {
    QString path = QDir::tempPath();
    if (!DirectoryExists(path)) throw Error(QStringLiteral("GetTempPath Error: %1").arg(ENOENT));
    return WithSlash(path);
}

QString TempFileName() {
    // mkstemps replaces the six X's and keeps the 4-character suffix ".tmp", hence the 4.
    QByteArray name = QFile::encodeName(TempPath()) + "qktXXXXXX.tmp";
    int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) throw Error(QStringLiteral("GetTempFileName Error: %1").arg(errno));
    ::close(fd);
    return QFile::decodeName(name);
}

QString VersionInfo(const QString& name) {
    static const struct {
        const char* name;
        const char* value;
    } kItems[] = {
        {"FileVersion", FALDMARK_FILE_VERSION},
        {"ProductVersion", FALDMARK_FILE_VERSION},
        {"ProductName", FALDMARK_PRODUCT_NAME},
        {"CompanyName", FALDMARK_COMPANY_NAME},
        {"FileDescription", "Faldmark livestock-house climate reports"},
        {"InternalName", "faldmark"},
        {"OriginalFilename", "faldmark"},
    };
    for (const auto& item : kItems)
        if (name.compare(QLatin1String(item.name), Qt::CaseInsensitive) == 0) return QString::fromUtf8(item.value);
    return QString();
}

int VersionNumber(const QString& fileVersion) {
    QString digits = fileVersion;
    digits.remove(u'.');
    bool ok = false;
    // An empty FileVersion, one with letters, or a number too large for int fails toInt and gives
    // -1.
    int n = digits.toInt(&ok, 10);
    return ok ? n : -1;
}

int VersionNumber() { return VersionNumber(VersionInfo(QStringLiteral("FileVersion"))); }

void ConvertDatesInFolder(const QString& folder, const QString& extension) {
    const QString dir = WithSlash(folder);
    for (const QString& name : FindFiles(dir, QStringLiteral("*.") + extension)) {
        const QString path = dir + name;
        // Skips names that match the mask but are not regular files, such as folders.
        if (!FileExists(path)) continue;
        TextFile file;
        file.Load(path);
        for (qsizetype i = 1; i < file.lines.size(); ++i) {
            QStringList fields = SplitCommaText(file.lines[i]);
            if (fields.isEmpty()) continue;
            TDateTime date;
            // A date already readable in the formats in effect is left alone, so running the
            // repair again changes nothing more.
            if (TryStrToDate(fields[0], Formats(), date)) continue;
            // Read with the user's formats directly rather than by switching
            // the program's: with ISOFormatting on the switch would not
            // happen and the line would never be repaired.
            if (!TryStrToDate(fields[0], LocaleFormats(), date)) continue;
            fields[0] = QString::fromStdString(rillog::FormatIsoDate(date));
            file.lines[i] = JoinCommaText(fields);
        }
        // Every matching file is saved, whether or not any line changed.
        file.Save(path, WriteRule::SiteFile());
    }
}

}  // namespace faldmark
