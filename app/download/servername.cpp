#include "download/servername.h"

namespace faldmark {
namespace {

// The server alphabet is the local one's first 40 characters rotated left by
// 19, with "." kept in place: so "." maps to itself and no name becomes "."
// or "..".
constexpr char16_t kLocalAlphabet[] = u"abcdefghijklmnopqrstuvwxyz0123456789-_~+.";
constexpr char16_t kServerAlphabet[] = u"tuvwxyz0123456789-_~+abcdefghijklmnopqrs.";
static_assert(sizeof(kLocalAlphabet) == sizeof(kServerAlphabet));

QString MapName(const QString& name, const char16_t* from, const char16_t* to) {
    const QString lower = name.toLower();
    QString out(lower.size(), Qt::Uninitialized);
    const QStringView alphabet(from);
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const qsizetype at = alphabet.indexOf(lower[i]);
        if (at < 0) return name;
        out[i] = QChar(to[at]);
    }
    return out;
}

}  // namespace

QString LocalToServerName(const QString& name) { return MapName(name, kLocalAlphabet, kServerAlphabet); }
QString ServerToLocalName(const QString& name) { return MapName(name, kServerAlphabet, kLocalAlphabet); }

}  // namespace faldmark
