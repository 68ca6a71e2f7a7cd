/*
 * Parses the --listen value into an address and port, or nothing when it is malformed.
 */
#include "web/listen.h"

namespace faldmark::web {

std::optional<TListenAddress> ParseListen(const QString& text) {
    // The last colon, so "[::1]:8470" splits after the closing bracket.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0) return std::nullopt;
    QString host = text.left(colon);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535) return std::nullopt;
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    TListenAddress listen;
    listen.Port = static_cast<quint16>(port);
    // An empty host (":8470") means loopback; a host QHostAddress cannot parse leaves it null,
    // which is refused.
    listen.Address = host.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host);
    if (listen.Address.isNull()) return std::nullopt;
    return listen;
}

}  // namespace faldmark::web
