/*
 * Answers each HTTP request from Qt's server, running checks in a fixed order. handleRequest calls
 * Answer, which first checks the URL length, header size, target and cookie header. It then hands
 * login and logout to their own methods, refuses methods other than GET and HEAD, and redirects
 * callers without a session before RouteGet builds the page. WriteReply turns each TReply into
 * HTTP/1.1 bytes and adds the same security headers every time. The session store and login
 * limiter are shared by all requests. Login may set the deferred flag, so handleRequest writes
 * nothing and a timer sends the reply later and closes the connection.
 */
#include "web/webserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "web/auth/cookies.h"
#include "web/auth/passwordhash.h"
#include "web/html.h"
#include "web/loginpage.h"
#include "web/routes.h"

namespace faldmark::web {

namespace {

// An unknown code still gets a phrase ("Status"), so the status line keeps its three parts.
QByteArray ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 303: return "See Other";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 414: return "URI Too Long";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

QString Title(int status) { return QString::fromLatin1(ReasonPhrase(status)); }

// API paths get a compact {"error": message} object. Other paths get a page whose title and
// message both pass through Html, with a breadcrumb of "Sites" linking to "/" and then the
// unlinked title.
TReply ErrorReply(int status, const QString& message, bool api, bool loggedIn) {
    if (api) return JsonReply(QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact), status);
    return HtmlReply(Page(Title(status), {{QStringLiteral("Sites"), QStringLiteral("/")}, {Title(status), QString()}},
                          QStringLiteral("<section class=\"card\"><h1>%1</h1><p class=\"problem\">%2</p></section>")
                              .arg(Html(Title(status)), Html(message)),
                          loggedIn),
                     status);
}

// A 303 makes the browser follow a POST to /login or /logout with a GET of the location.
TReply SeeOther(const QByteArray& location) {
    TReply reply{303, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("See other\n"), {}};
    reply.Headers.push_back({QByteArrayLiteral("Location"), location});
    return reply;
}

// Request line and headers as they came, near enough: names, values and
// the separators between them.
qsizetype HeaderBytes(const QHttpServerRequest& request) {
    // The 16 stands for the method, the version and the spaces and line end around the target.
    // Each header adds 4 for ": " and CRLF. A 20-byte URL with one header "Cookie: a=b" gives 20 +
    // 16 + 6 + 3 + 4 = 49.
    qsizetype bytes = request.url().toEncoded().size() + 16;
    for (const auto& [name, value] : request.headers()) bytes += name.size() + value.size() + 4;
    return bytes;
}

// A header's value by its name in any case (browsers send "Cookie", some
// clients "cookie"); several of one name are joined as HTTP joins them.
QByteArray HeaderValue(const QHttpServerRequest& request, const QByteArray& name) {
    QByteArray value;
    for (const auto& [key, v] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        // For two Cookie headers "a=1" and "b=2" the result is "a=1; b=2". Any other repeated
        // header is joined with ", ".
        if (!value.isEmpty()) value += name.compare("cookie", Qt::CaseInsensitive) == 0 ? "; " : ", ";
        value += v;
    }
    return value;
}

bool MalformedCookieHeader(const QByteArray& header) {
    // A header longer than the cookie limit counts as malformed. So does any control byte other
    // than tab, or DEL.
    if (header.size() > static_cast<qsizetype>(webauth::kMaxCookieHeader)) return true;
    for (const char c : header)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return true;
    return false;
}

}  // namespace

void WriteReply(QTcpSocket* socket, const TReply& reply, bool head, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + ReasonPhrase(reply.Status) + "\r\n";
    const auto header = [&](const QByteArray& name, const QByteArray& value) { out += name + ": " + value + "\r\n"; };
    header("Content-Type", reply.ContentType);
    // Content-Length is the body's size even for HEAD, whose body is left out below, so HEAD
    // reports what GET would send.
    header("Content-Length", QByteArray::number(reply.Body.size()));
    // Pages are the program's own: no outside host, no script, no frame.
    header("Content-Security-Policy",
           "default-src 'none'; style-src 'self'; img-src 'self' data:; form-action 'self'; "
           "frame-ancestors 'none'; base-uri 'none'");
    header("X-Content-Type-Options", "nosniff");
    header("Referrer-Policy", "no-referrer");
    header("X-Frame-Options", "DENY");
    // Figures change with each download: never kept by a browser or a proxy.
    header("Cache-Control", reply.ContentType.startsWith("text/css") ? "max-age=3600" : "no-store");
    // The reply's own headers (Location, Set-Cookie, Allow, Retry-After) follow the common ones. A
    // name given in both places is sent twice.
    for (const auto& [name, value] : reply.Headers) header(name, value);
    if (close) header("Connection", "close");
    out += "\r\n";
    if (!head) out += reply.Body;
    socket->write(out);
    // disconnectFromHost waits until the pending bytes are written before closing, so the reply is
    // not cut off.
    if (close) socket->disconnectFromHost();
}

TWebServer::TWebServer(TServerOptions options, QObject* parent)
    : QAbstractHttpServer(parent), options_(std::move(options)) {}

bool TWebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    bool deferred = false;
    // When Login has scheduled its own write, the reply returned here is not written.
    const TReply reply = Answer(request, socket, deferred);
    // HEAD gets the headers only, and the connection stays open for the next request.
    if (!deferred) WriteReply(socket, reply, request.method() == QHttpServerRequest::Method::Head, false);
    return true;
}

void TWebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    WriteReply(socket, ErrorReply(404, QStringLiteral("No such page."), false, false),
               request.method() == QHttpServerRequest::Method::Head, false);
}

bool TWebServer::LoggedIn(const QHttpServerRequest& request) {
    // With no password set, every request counts as logged in. Otherwise the session cookie must
    // name a token the store accepts.
    if (options_.PasswordHash.empty()) return true;
    const QByteArray header = HeaderValue(request, QByteArrayLiteral("Cookie"));
    const auto token = webauth::CookieValue(std::string_view(header.constData(), static_cast<size_t>(header.size())),
                                            webauth::SessionStore::kCookieName);
    return token && sessions_.Valid(*token);
}

TReply TWebServer::Answer(const QHttpServerRequest& request, QTcpSocket* socket, bool& deferred) {
    const QUrl url = request.url();
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8(), query = url.query(QUrl::FullyEncoded).toUtf8();
    // The 1 is the '?' between path and query. The size checks come before parsing and answer in
    // HTML, because the API flag is not known yet.
    if (path.size() + query.size() + 1 > kMaxUrlLength) return ErrorReply(414, QStringLiteral("The address is too long."), false, false);
    if (HeaderBytes(request) > kMaxHeaderBytes)
        return ErrorReply(431, QStringLiteral("The request's headers are too long."), false, false);
    const auto target = ParseTarget(path, query);
    if (!target) return ErrorReply(400, QStringLiteral("The address is not one this server makes."), false, false);
    const bool api = IsApiPath(*target);
    // The cookie header is checked on every request, including the login and the stylesheet,
    // before any cookie is read from it.
    if (MalformedCookieHeader(HeaderValue(request, QByteArrayLiteral("Cookie"))))
        return ErrorReply(400, QStringLiteral("The request's cookie header is malformed."), api, false);

    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get || method == QHttpServerRequest::Method::Head;
    const bool post = method == QHttpServerRequest::Method::Post;
    const QStringList& s = target->Segments;
    const bool loginPath = s.size() == 1 && s[0] == QStringLiteral("login");
    const bool logoutPath = s.size() == 1 && s[0] == QStringLiteral("logout");
    TReply reply;
    if (loginPath && (get || post)) {
        // With no password there is nothing to log in to, so the caller goes home. A GET shows the
        // empty form and a POST checks the password.
        if (options_.PasswordHash.empty()) return SeeOther("/");
        if (get) return HtmlReply(LoginPage(QString()));
        return Login(request, socket, deferred);
    }
    // Only a POST ends a session. Other methods on /logout fall through like any other path.
    if (logoutPath && post) return Logout(request);
    if (!get) {
        reply = ErrorReply(405, QStringLiteral("This server only shows pages."), api, false);
        reply.Headers.push_back({QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")});
        return reply;
    }
    const bool loggedIn = LoggedIn(request);
    // The stylesheet is the one page served without a session.
    const bool styleSheet = s.size() == 1 && s[0] == QStringLiteral("style.css");
    if (!loggedIn && !styleSheet) {
        if (api) return ErrorReply(401, QStringLiteral("Log in first."), true, false);
        return SeeOther("/login");
    }
    try {
        // Logged-in controls are shown only when a password is set. Without one, loggedIn is true
        // but this flag is false.
        return RouteGet(sites_, *target, loggedIn && !options_.PasswordHash.empty());
    } catch (const THttpError& e) {
        return ErrorReply(e.Status, e.Message, api, loggedIn && !options_.PasswordHash.empty());
    } catch (const std::exception& e) {
        // A site whose files fail while its figures are read: the reason,
        // not a dead connection.
        return ErrorReply(500, QString::fromStdString(e.what()), api, loggedIn && !options_.PasswordHash.empty());
    }
}

TReply TWebServer::Login(const QHttpServerRequest& request, QTcpSocket* socket, bool& deferred) {
    // Failed logins are counted by the remote address as text.
    const std::string address = request.remoteAddress().toString().toStdString();
    // A blocked address gets 429 with Retry-After of 900 s, and the password is not checked at
    // all.
    if (limiter_.Blocked(address)) {
        TReply reply = HtmlReply(LoginPage(QStringLiteral("Too many failed logins: try again later.")), 429);
        reply.Headers.push_back({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("900")});
        return reply;
    }
    // The delay is taken before the password is checked, so success and failure wait alike.
    const auto delay = limiter_.DelayBeforeAnswer(address);
    const auto password = PostedPassword(request.body());
    // A body without a password counts as a failed login.
    const QByteArray pw = password ? password->toUtf8() : QByteArray();
    TReply reply;
    if (password && webauth::VerifyPassword(options_.PasswordHash, std::string_view(pw.constData(), static_cast<size_t>(pw.size())))) {
        limiter_.Succeeded(address);
        reply = SeeOther("/");
        // A new session token goes into the cookie, marked Secure when served over TLS.
        reply.Headers.push_back({QByteArrayLiteral("Set-Cookie"),
                                 QByteArray::fromStdString(webauth::SetCookieHeader(sessions_.Create(), options_.Secure))});
    } else {
        limiter_.Failed(address);
        reply = HtmlReply(LoginPage(QStringLiteral("That password is not the one set for this server.")), 401);
    }
    // With no delay, the reply goes back to handleRequest and is written at once.
    if (delay.count() <= 0) return reply;
    // The answer waits without holding up the other browsers.
    deferred = true;
    // The QPointer skips a socket the client closed during the wait. The timer belongs to this
    // server, and the lambda holds its own copy of the reply. The connection closes after the
    // write.
    QTimer::singleShot(delay, this, [socket = QPointer<QTcpSocket>(socket), reply] {
        if (socket) WriteReply(socket, reply, false, true);
    });
    return reply;
}

TReply TWebServer::Logout(const QHttpServerRequest& request) {
    const QByteArray header = HeaderValue(request, QByteArrayLiteral("Cookie"));
    // The session named by the cookie is dropped if there is one. The cookie is cleared either
    // way.
    if (const auto token = webauth::CookieValue(std::string_view(header.constData(), static_cast<size_t>(header.size())),
                                                webauth::SessionStore::kCookieName))
        sessions_.Drop(*token);
    TReply reply = SeeOther(options_.PasswordHash.empty() ? "/" : "/login");
    reply.Headers.push_back({QByteArrayLiteral("Set-Cookie"), QByteArray::fromStdString(webauth::ClearCookieHeader(options_.Secure))});
    return reply;
}

}  // namespace faldmark::web
