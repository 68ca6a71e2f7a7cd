// With a password set, every page but the login needs the session cookie
// the login hands out; without one, faldmark-web refuses any address but
// loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>
#include <string>

#include "httpclient.h"
#include "shellrun.h"
#include "webfarm.h"
#include "webprocess.h"

namespace {

// SetPassword stores this through a file, and the login form sends it. It has no characters that
// would need URL encoding in "password=...".
const std::string kPassword = "barn-door-42";

// Runs the server binary once as a shell command, pointed at this farm's registry and home through
// the environment. Stderr is merged into the returned text so failed assertions can print it, and
// status receives the exit code.
std::string Web(const WebFarm& farm, const std::string& args, int* status) {
    return RunShell("FALDMARK_REGISTRY='" + farm.Registry() + "' HOME='" + farm.Home() + "' '" FALDMARK_WEB "' " + args +
                        " 2>&1",
                    status);
}

// ASSERT_EQ here only returns from this helper, so a test that calls it carries on even when
// storing the password failed.
void SetPassword(const WebFarm& farm) {
    const std::string file = farm.dir().Write("pw.txt", kPassword + "\n");
    int status = -1;
    const std::string out = Web(farm, "--set-password --password-file '" + file + "'", &status);
    ASSERT_EQ(status, 0) << out;
}

// Returns the hex token from Set-Cookie, or an empty string when the header or the cookie name is
// missing.
std::string SessionCookie(const HttpAnswer& a) {
    std::smatch m;
    const std::string header = a.Header("set-cookie");
    return std::regex_search(header, m, std::regex("faldmark_session=([0-9a-f]+)")) ? m[1].str() : std::string();
}

TEST(WebLogin, PagesNeedTheSessionTheLoginHandsOut) {
    WebFarm farm;
    SetPassword(farm);
    WebProcess server(farm.Registry(), farm.Home(), {"--listen", "127.0.0.1:0"});
    const int port = server.port();

    HttpAnswer a = Get(port, "/");
    EXPECT_EQ(a.status, 303);
    EXPECT_EQ(a.Header("location"), "/login");
    // The API answers 401, while the CSV export is handled like a page and redirects to the login.
    EXPECT_EQ(Get(port, "/api/sites").status, 401);
    EXPECT_EQ(Get(port, "/site/Demo1/H1/export.csv?from=2025-03-01&to=2025-03-01").status, 303);
    a = Get(port, "/login");
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.body.find("type=\"password\""), std::string::npos);

    // A wrong password: no cookie.
    a = Post(port, "/login", "password=not-it");
    EXPECT_EQ(a.status, 401);
    EXPECT_TRUE(SessionCookie(a).empty());
    // The right one (after the wait the failure earned).
    a = Post(port, "/login", "password=" + kPassword);
    ASSERT_EQ(a.status, 303) << a.body;
    const std::string token = SessionCookie(a);
    // 64 hex characters. A token of the same length that was never issued, checked below, must
    // still be refused.
    ASSERT_EQ(token.size(), 64u);
    const std::string cookie = a.Header("set-cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP

    const std::string withCookie = "Cookie: faldmark_session=" + token + "\r\n";
    EXPECT_EQ(Get(port, "/", withCookie).status, 200);
    EXPECT_EQ(Get(port, "/api/sites", withCookie).status, 200);
    // A made-up or damaged token is no session.
    EXPECT_EQ(Get(port, "/", "Cookie: faldmark_session=" + std::string(64, 'a') + "\r\n").status, 303);
    // A stray quote before a real token makes the value malformed, and it is expected to be
    // refused, not cleaned up and accepted.
    EXPECT_EQ(Get(port, "/", "Cookie: faldmark_session=\"" + token + "\r\n").status, 303);

    // Logging out ends the session.
    a = Post(port, "/logout", "", withCookie);
    EXPECT_EQ(a.status, 303);
    EXPECT_EQ(Get(port, "/", withCookie).status, 303);
}

TEST(WebLogin, FailuresSlowTheNextAnswerWithoutHoldingUpOthers) {
    WebFarm farm;
    SetPassword(farm);
    WebProcess server(farm.Registry(), farm.Home(), {"--listen", "127.0.0.1:0"});
    const int port = server.port();
    EXPECT_EQ(Post(port, "/login", "password=guess1").status, 401);
    EXPECT_EQ(Post(port, "/login", "password=guess2").status, 401);
    // The third attempt waits (a second after two failures); meanwhile
    // another browser is answered.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The correct login runs on another thread so this thread can send a request while that login
    // is held back. The 100 ms sleep lets the login reach the server first.
    auto slow = std::async(std::launch::async, [&] { return Post(port, "/login", "password=" + kPassword); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Get(port, "/login").status, 200);
    // The login is still pending after the GET was answered, so the wait holds back only the login
    // attempt, not the whole server.
    EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    const HttpAnswer a = slow.get();
    // 900 ms leaves a margin under the one-second wait.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(a.status, 303);
    EXPECT_EQ(SessionCookie(a).size(), 64u);
}

TEST(WebListen, AnyAddressButLoopbackNeedsAPasswordAndWarnsWithoutTls) {
    WebFarm farm;
    int status = -1;
    // Listening on all interfaces with no stored password must exit with 1 and point the user at
    // --set-password.
    const std::string out = Web(farm, "--listen 0.0.0.0:0", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("--set-password"), std::string::npos) << out;

    SetPassword(farm);
    WebProcess server(farm.Registry(), farm.Home(), {"--listen", "0.0.0.0:0"});
    EXPECT_EQ(Get(server.port(), "/").status, 303);
    // The running server's stderr must carry the warning about serving without TLS.
    EXPECT_NE(server.Errors().find("without TLS"), std::string::npos) << server.Errors();

    // The comma operator runs the command first and then yields status. Exit 2 marks arguments
    // that cannot be used: an unparsable address, or a certificate given without a key.
    EXPECT_EQ((Web(farm, "--listen nowhere", &status), status), 2);
    EXPECT_EQ((Web(farm, "--tls-cert only.pem", &status), status), 2);
}

TEST(WebListen, ServesHttpsWithASecureCookie) {
    WebFarm farm;
    SetPassword(farm);
    const std::string cert = farm.dir().file("cert.pem"), key = farm.dir().file("key.pem");
    // Makes a self-signed P-256 certificate and key for localhost, valid for two days, inside the
    // test's temporary folder.
    WebFarm::Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + key +
                 "' -out '" + cert + "' -days 2 -subj /CN=localhost 2>/dev/null");
    WebProcess server(farm.Registry(), farm.Home(),
                      {"--listen", "127.0.0.1:0", "--tls-cert", cert, "--tls-key", key});
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());
    int status = -1;
    // -k accepts the self-signed certificate, -D - prints the response headers to stdout while -o
    // discards the body, and -d sends the login as a form POST.
    const std::string headers = RunShell("curl -sk --max-time 20 -o /dev/null -D - -d 'password=" + kPassword + "' " + base + "/login", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(headers.find("HTTP/1.1 303"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Secure"), std::string::npos) << headers;
    EXPECT_NE(headers.find("HttpOnly"), std::string::npos) << headers;
    // Plain HTTP on the TLS port gets no page.
    EXPECT_EQ(Get(server.port(), "/login").status, 0);
}

}  // namespace
