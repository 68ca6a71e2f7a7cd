/*
 * Gives Qt-string front ends to the rillog file helpers, converting paths both ways with Qt's file
 * name encoding, and adds checks on single file names and folder creation. TNewFolders records the
 * folders its Ensure calls had to create. Unless kept_ is set, it removes those folders, deepest
 * first, when it goes out of scope. EnsureFolder does the creating and throws when it fails.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/error.h"
#include "util/files.h"

namespace faldmark {
namespace {

std::string Native(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString FromNative(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

}  // namespace

QString ToSlashes(const QString& path) {
    QString out = path;
    return out.replace(u'\\', u'/');
}

bool MatchesMask(const QString& name, const QString& mask) { return rillog::MatchesMask(Native(name), Native(mask)); }

QStringList FindFiles(const QString& folder, const QString& mask) {
    QStringList out;
    for (const std::string& n : rillog::FindFiles(Native(folder), Native(mask))) out << FromNative(n);
    return out;
}

QString FindFileIgnoringCase(const QString& folder, const QString& name) {
    return FromNative(rillog::FindFileIgnoringCase(Native(folder), Native(name)));
}

// Each path component is looked up without regard to case inside the folder found so far; a
// component that is neither a file nor a folder gives an empty result.
QString ResolvePathIgnoringCase(const QString& path) {
    const QString slashed = ToSlashes(path);
    QString current = slashed.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& part : slashed.split(u'/', Qt::SkipEmptyParts)) {
        current = FindFileIgnoringCase(current, part);
        if (!rillog::FileExists(Native(current)) && !rillog::DirectoryExists(Native(current))) return QString();
    }
    return current;
}

bool FileExists(const QString& path) { return rillog::FileExists(Native(path)); }
bool DirectoryExists(const QString& path) { return rillog::DirectoryExists(Native(path)); }
bool PathExists(const QString& path) { return rillog::PathExists(Native(path)); }

bool IsPlainFileName(const QString& name) {
    // Path separators, control characters and the names . and .. are refused, so the name stays a
    // single entry inside its folder.
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // The control characters (Unicode's Cc) are U+0000..U+001F and
        // U+007F..U+009F: told without the character tables.
        if (u == u'/' || u == u'\\' || u < 0x20 || (u >= 0x7F && u <= 0x9F)) return false;
    }
    return true;
}

QString PrintableName(const QString& name) {
    QString out;
    for (QChar c : name) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

TNewFolders::~TNewFolders() {
    if (kept_) return;
    // rmdir removes only empty folders, so a folder that has since gained content stays. The
    // reverse order removes children before their parents.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) QDir().rmdir(*it);
}

void TNewFolders::Ensure(const QString& folder) {
    QStringList missing;
    // Walks up from the folder to the first level that exists, collecting each missing level
    // shallowest first: for a/b/c with only a present, missing becomes a/b, a/b/c.
    for (QString level = QDir::cleanPath(folder); !level.isEmpty() && !DirectoryExists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        // The root is its own parent, which ends the walk.
        if (parent == level) break;
        level = parent;
    }
    // EnsureFolder throws before anything is recorded, so a failed Ensure records no folders.
    EnsureFolder(folder);
    made_ << missing;
}

bool TNewFolders::Made(const QString& folder) const { return made_.contains(QDir::cleanPath(folder)); }

void EnsureFolder(const QString& path) {
    if (DirectoryExists(path)) return;
    // errno is cleared so that a failure which leaves no errno is reported as not a folder.
    errno = 0;
    // Success needs a folder at path afterwards, not only mkpath returning true.
    if (!QDir().mkpath(path) || !DirectoryExists(path)) {
        const int err = errno;
        throw Error(QStringLiteral("Cannot create folder %1: %2")
                        .arg(path, err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("not a folder")));
    }
}

}  // namespace faldmark
