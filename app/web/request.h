// What a request asks for, taken apart and checked before anything is
// looked up: the path as decoded segments and the query's parameters.  Path
// tricks (dot segments, encoded slashes or backslashes, NUL and other
// control characters), over-long URLs and malformed escapes are refused
// here, so that no handler sees them.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace faldmark::web {

inline constexpr int kMaxUrlLength = 2048;
// Request line and headers together.
inline constexpr int kMaxHeaderBytes = 8192;

struct TRequestTarget {
    QStringList Segments;  // decoded; "/site/a/" gives {"site", "a", ""}
    QMap<QString, QString> Query;
};

// The target of an encoded path and query ("/site/Demo1/?a=1"); nothing
// when it must be refused.
std::optional<TRequestTarget> ParseTarget(const QByteArray& encodedPath, const QByteArray& encodedQuery);

// One segment or query text percent-decoded as UTF-8; nothing for a bad
// escape, invalid UTF-8 or a control character.
std::optional<QString> DecodeComponent(const QByteArray& encoded, bool plusIsSpace);

// A path segment as it goes into a link: every byte but letters, digits and
// "-._~" percent-encoded.
QString EncodeSegment(const QString& segment);

}  // namespace faldmark::web
