// An answer before it goes on the wire, and the refusal a handler throws
// when a request names what is not there or asks what cannot be given.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace faldmark::web {

struct TReply {
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    std::vector<std::pair<QByteArray, QByteArray>> Headers;  // beyond those every answer carries
};

// Thrown by handlers: the status (4xx) and what to tell the user.
struct THttpError {
    int Status;
    QString Message;
};

[[noreturn]] inline void Refuse(int status, const QString& message) { throw THttpError{status, message}; }

inline TReply HtmlReply(QByteArray page, int status = 200) {
    return TReply{status, QByteArrayLiteral("text/html; charset=utf-8"), std::move(page), {}};
}

inline TReply JsonReply(QByteArray json, int status = 200) {
    return TReply{status, QByteArrayLiteral("application/json"), std::move(json), {}};
}

}  // namespace faldmark::web
