// The web server: Qt's HTTP server on the program's event loop, answering
// each request from the core's figures.  Every request is checked before it
// is routed (size, method, path, cookie), every answer carries the same
// restrictive headers, and with a password set every page but the login
// needs a session.
#pragma once

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QPointer>
#include <memory>

#include "web/auth/loginlimiter.h"
#include "web/auth/sessions.h"
#include "web/reply.h"
#include "web/sitecache.h"

class QTcpSocket;

namespace faldmark::web {

struct TServerOptions {
    // The stored password hash; empty: no login (loopback only).
    std::string PasswordHash;
    // Served over TLS: the session cookie is marked Secure.
    bool Secure = false;
};

class TWebServer : public QAbstractHttpServer {
public:
    explicit TWebServer(TServerOptions options, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    TReply Answer(const QHttpServerRequest& request, QTcpSocket* socket, bool& deferred);
    TReply Login(const QHttpServerRequest& request, QTcpSocket* socket, bool& deferred);
    TReply Logout(const QHttpServerRequest& request);
    bool LoggedIn(const QHttpServerRequest& request);

    TServerOptions options_;
    TSiteCache sites_;
    webauth::SessionStore sessions_;
    webauth::LoginLimiter limiter_;
};

// The reply written as an HTTP/1.1 answer with the headers every answer
// carries; no body for HEAD.  With `close` the connection ends after it.
void WriteReply(QTcpSocket* socket, const TReply& reply, bool head, bool close);

}  // namespace faldmark::web
