/*
 * Renders the login form and reads the password back out of the form body it posts to /login.
 */
#include "web/loginpage.h"

#include "web/html.h"
#include "web/request.h"

namespace faldmark::web {

QByteArray LoginPage(const QString& message) {
    // The message is escaped and shown above the form only when it is not empty.
    const QString note = message.isEmpty() ? QString() : QStringLiteral("<p class=\"problem\">%1</p>").arg(Html(message));
    return Page(QStringLiteral("Log in"), {{QStringLiteral("Log in"), QString()}},
                QStringLiteral("<section class=\"card\"><h1>Log in</h1>%1"
                               "<form class=\"login\" method=\"post\" action=\"/login\">"
                               "<label for=\"password\">Password</label>"
                               "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required autofocus>"
                               "<button type=\"submit\">Log in</button></form></section>")
                    .arg(note));
}

std::optional<QString> PostedPassword(const QByteArray& body) {
    // A form from the login page is small; anything bigger is not one.
    if (body.size() > 4096) return std::nullopt;
    // A urlencoded form body has the query's syntax, so it is parsed as the query of the path "/":
    // plus becomes a space, and bad escapes, control characters and a repeated field make it
    // nothing.
    const auto target = ParseTarget(QByteArrayLiteral("/"), body);
    if (!target || !target->Query.contains(QStringLiteral("password"))) return std::nullopt;
    // "password=" with nothing after it gives an empty string rather than nothing.
    return target->Query.value(QStringLiteral("password"));
}

}  // namespace faldmark::web
