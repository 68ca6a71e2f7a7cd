/*
 * Checks and resolves the fields of a data-source line before the library sees them, builds the
 * default line and maps a series kind byte to its type code.
 */
#include "logmgr/sourceline.h"

#include "platform/commatext.h"
#include "platform/files.h"
#include "platform/helpers.h"

namespace faldmark {

QString ResolveSourcePath(const QString& field, const QString& siteDir) {
    QString p = ToSlashes(field);
    // With site "/s/", "data" gives "/s/data/", "c:\x" gives "c:/x/", and an empty field gives
    // "/s/".
    bool given = p.startsWith(u'/') || (p.size() >= 2 && p[0].isLetter() && p[1] == u':');
    if (p.isEmpty())
        p = siteDir;
    else if (!given)
        p = WithSlash(siteDir) + p;
    return WithSlash(p);
}

bool IsValidSourceMask(const QString& mask, const TLogOptions& options) {
    // A mask with no "." is checked whole, since indexOf's -1 plus 1 is 0. "*.qkd" passes as
    // "QKD"; "*.log" fails unless an option allows it.
    QString rest = mask.mid(mask.indexOf(u'.') + 1).toUpper();
    if (rest.contains(u'*') || rest.contains(u'?')) return false;
    return !rest.contains(QStringLiteral("LOG")) || options.OldLogExt || options.AddLogSrc;
}

QString CheckSourceLine(const QString& line, const QString& siteDir, const TLogOptions& options, TSourceLine& out) {
    QStringList fields = SplitCommaText(line);
    // Fields past the fourth are ignored.
    if (fields.size() < 4) return QStringLiteral("Datasource Error - ini file error : ") + line;
    out.path = ResolveSourcePath(fields[0], siteDir);
    out.mask = fields[1];
    if (!IsValidSourceMask(out.mask, options)) return QStringLiteral("Datasource Error - Invalid Extension : ") + out.mask;
    out.siteFile = fields[2];
    if (!out.siteFile.isEmpty()) {
        if (!FileExists(FindFileIgnoringCase(out.path, out.siteFile)))
            return QStringLiteral("Datasource Error - Site file not found : ") + out.path + out.siteFile;
    } else {
        out.siteFile = QStringLiteral(" ");
    }
    out.type = fields[3];
    return QString();
}

QString DefaultSourceLine(const QString& siteDir, const QString& procId) {
    return QuoteIfNeeded(siteDir) + QStringLiteral(",*.qkd,") + QuoteIfNeeded(procId + QStringLiteral(".ste")) +
           QStringLiteral(",ste");
}

QString TypeCodeOf(int ldt) {
    const int b = ldt & 0xFF;
    // The high nibble picks the family and the whole byte the exact kind: 0x21 gives "ST", 0x25
    // gives "S".
    switch (b & 0xF0) {
        case 0x00: return QStringLiteral("N");
        case 0x10: return b == 0x10 ? QStringLiteral("OV") : b == 0x11 ? QStringLiteral("OO") : QStringLiteral("O");
        case 0x20: return b == 0x20 ? QStringLiteral("SN") : b == 0x21 ? QStringLiteral("ST") : QStringLiteral("S");
        case 0x30: return QStringLiteral("A");
        // Any byte from 0x40 up gives "?".
        default: return QStringLiteral("?");
    }
}

}  // namespace faldmark
