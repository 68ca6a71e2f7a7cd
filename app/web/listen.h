// Where the server listens: --listen ADDRESS:PORT, 127.0.0.1 unless told.
#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

namespace faldmark::web {

inline constexpr quint16 kDefaultPort = 8470;

struct TListenAddress {
    QHostAddress Address;
    quint16 Port = kDefaultPort;  // 0: any free port
};

// "127.0.0.1:8470", "0.0.0.0:80", "[::1]:8470", ":8470" (loopback); nothing
// for anything else.
std::optional<TListenAddress> ParseListen(const QString& text);

}  // namespace faldmark::web
