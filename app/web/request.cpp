/*
 * Takes a request target apart. ParseTarget checks the length, splits the path on "/" and decodes
 * each segment with DecodeComponent, then splits the query on "&" and "=" and decodes keys and
 * values with plus as space. Any bad piece makes the whole target nothing. EncodeSegment goes the
 * other way, for links.
 */
#include "web/request.h"

#include <QUrl>

namespace faldmark::web {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<QString> DecodeComponent(const QByteArray& encoded, bool plusIsSpace) {
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // Two characters must follow the percent sign: in "a%2" the percent is at index 1, 1 +
            // 2 >= 3, so it is refused.
            if (i + 2 >= encoded.size()) return std::nullopt;
            const int hi = HexDigit(encoded[i + 1]), lo = HexDigit(encoded[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%41" gives hi 4 and lo 1, which is 65, the byte 'A'.
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            bytes += ' ';
        } else {
            bytes += c;
        }
    }
    // The control check runs after decoding, so "%00" and "%0A" are refused as well as raw control
    // bytes.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to U+FFFD; a correctly encoded U+FFFD is refused the same way.
    if (text.contains(QChar::ReplacementCharacter)) return std::nullopt;
    return text;
}

std::optional<TRequestTarget> ParseTarget(const QByteArray& encodedPath, const QByteArray& encodedQuery) {
    // The one extra byte is the "?" between path and query.
    if (encodedPath.size() + encodedQuery.size() + 1 > kMaxUrlLength) return std::nullopt;
    if (!encodedPath.startsWith('/')) return std::nullopt;
    TRequestTarget target;
    // "/site/a/" leaves "site/a/", which splits into {"site", "a", ""}; "/" alone gives {""}.
    const QList<QByteArray> parts = encodedPath.mid(1).split('/');
    for (const QByteArray& part : parts) {
        const auto segment = DecodeComponent(part, false);
        if (!segment) return std::nullopt;
        // A segment is a name: it never holds a separator or climbs.
        if (segment->contains(u'/') || segment->contains(u'\\') || *segment == QStringLiteral(".") ||
            *segment == QStringLiteral(".."))
            return std::nullopt;
        target.Segments << *segment;
    }
    if (!encodedQuery.isEmpty()) {
        for (const QByteArray& pair : encodedQuery.split('&')) {
            // Empty pairs from "&&" or a closing "&" are skipped; a pair without "=" gets an empty
            // value.
            if (pair.isEmpty()) continue;
            const qsizetype eq = pair.indexOf('=');
            const auto key = DecodeComponent(eq < 0 ? pair : pair.left(eq), true);
            const auto value = DecodeComponent(eq < 0 ? QByteArray() : pair.mid(eq + 1), true);
            if (!key || !value) return std::nullopt;
            // The same parameter twice is ambiguous: refused.
            if (target.Query.contains(*key)) return std::nullopt;
            target.Query.insert(*key, *value);
        }
    }
    return target;
}

// Uses QUrl's default set of unreserved characters, so "/", "?", "%" and spaces in a name are all
// escaped.
QString EncodeSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

}  // namespace faldmark::web
