// The login form and reading what it posts.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace faldmark::web {

// The page with the password form; `message` (may be empty) says why it is
// shown again.
QByteArray LoginPage(const QString& message);

// The password of a posted form body ("password=..."); nothing when the
// body is malformed or has none.
std::optional<QString> PostedPassword(const QByteArray& body);

}  // namespace faldmark::web
