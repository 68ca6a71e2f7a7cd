// Requests no page of this server makes: each gets a 4xx answer and changes
// nothing, and the server goes on serving.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <string>
#include <vector>

#include "httpclient.h"
#include "webfarm.h"
#include "webprocess.h"

namespace {

// One refusal case: a label for failure messages, the exact bytes sent, and the status expected.
struct BadCase {
    const char* what;
    std::string request;  // the raw bytes sent
    int status;
};

// A GET request with Connection: close, so each exchange ends after one answer. Extra headers must
// bring their own CRLF; the final CRLF ends the header block.
std::string GetLine(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
}

// The snapshot is taken before the server starts, so the end can compare farm and settings. Port 0
// lets the system pick a free port, which server.port() gives.
TEST(WebBadRequests, AreRefusedWithA4xxAndChangeNothing) {
    WebFarm farm;
    const auto before = farm.Snapshot();
    WebProcess server(farm.Registry(), farm.Home(), {"--listen", "127.0.0.1:0"});
    const std::string chart = "/site/Demo1/H1/chart/";
    QString firstGroup;
    // The first chart group of Demo1's first airspace, taken from /api/sites, is a group that
    // exists, so the date and day cases below are refused for their parameters and not for the
    // group.
    for (const QJsonValue& site : QJsonDocument::fromJson(QByteArray::fromStdString(Get(server.port(), "/api/sites").body)).array())
        if (site["name"].toString() == QStringLiteral("Demo1"))
            firstGroup = site["airspaces"].toArray().at(0)["chartGroups"].toArray().at(0).toString();
    ASSERT_FALSE(firstGroup.isEmpty());
    // Percent-encoded, since a group name may hold characters that cannot stand in a path.
    const std::string group = QUrl::toPercentEncoding(firstGroup).toStdString();
    // 404 goes to names that match nothing, 400 to parameters out of range and to path tricks, 405
    // to methods, and 414 and 431 to an over-long URL and an over-long header.
    const std::vector<BadCase> cases = {
        {"unknown site", GetLine("/site/Nowhere/"), 404},
        {"unknown airspace", GetLine("/site/Demo1/House%209/"), 404},
        {"unknown group", GetLine(chart + "NoSuchGroup"), 404},
        {"unknown page", GetLine("/etc/passwd"), 404},
        {"unknown api", GetLine("/api/nothing"), 404},
        {"end before the data", GetLine(chart + group + "?end=2024-01-01&days=7"), 400},
        {"end after the data", GetLine(chart + group + "?end=2025-06-01&days=7"), 400},
        {"end not a date", GetLine(chart + group + "?end=yesterday"), 400},
        {"days 0", GetLine(chart + group + "?days=0"), 400},
        {"days 51", GetLine(chart + group + "?days=51"), 400},
        {"days not a number", GetLine(chart + group + "?days=7x"), 400},
        {"overview period 3", GetLine("/site/Demo1/?days=3"), 400},
        {"export to before from", GetLine("/site/Demo1/H1/export.csv?from=2025-03-02&to=2025-03-01"), 400},
        {"export outside the data", GetLine("/site/Demo1/H1/export.csv?from=2020-01-01&to=2020-01-02"), 400},
        {"export interval 0", GetLine("/site/Demo1/H1/export.csv?from=2025-03-01&to=2025-03-01&interval=0"), 400},
        {"export unknown series", GetLine("/site/Demo1/H1/export.csv?from=2025-03-01&to=2025-03-01&series=NOPE"), 400},
        {"export too many rows", GetLine("/site/Demo1/H1/export.csv?from=2025-01-02&to=2025-03-31&interval=1"), 400},
        {"dot-dot", GetLine("/site/../etc/"), 400},
        {"encoded dot-dot", GetLine("/site/%2e%2e/Demo1/"), 400},
        {"encoded slash", GetLine("/site/Demo1%2FH1/"), 400},
        {"encoded backslash", GetLine("/site/..%5C..%5Cetc/"), 400},
        {"encoded NUL", GetLine("/site/Demo1%00/"), 400},
        // Qt keeps a stray "%" as text: a name no site has.
        {"bad escape", GetLine("/site/Demo%G1/"), 404},
        {"invalid UTF-8", GetLine("/site/%FF%FE/"), 400},
        {"parameter twice", GetLine(chart + group + "?days=1&days=2"), 400},
        {"over-long URL", GetLine("/site/" + std::string(3000, 'a') + "/"), 414},
        {"over-long header", GetLine("/", "X-Filler: " + std::string(16000, 'b') + "\r\n"), 431},
        {"cookie with a control character", GetLine("/", "Cookie: faldmark_session=\x01\x02\r\n"), 400},
        {"over-long cookie", GetLine("/", "Cookie: a=" + std::string(5000, 'c') + "\r\n"), 400},
        {"a method that changes things", "DELETE /site/Demo1/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"a post to a page", "POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\na=b", 405},
    };
    // RawExchange sends the bytes as they stand, so malformed requests reach the server without a
    // client library changing them.
    for (const BadCase& c : cases) {
        const HttpAnswer a = RawExchange(server.port(), c.request);
        EXPECT_EQ(a.status, c.status) << c.what << "\n" << a.body.substr(0, 400);
        // Refusals are pages (or JSON) that say why, with the same headers.
        EXPECT_EQ(a.Header("x-content-type-options"), "nosniff") << c.what;
    }
    // Still serving, and nothing of the farm or the settings changed.
    EXPECT_EQ(Get(server.port(), "/").status, 200);
    // An empty list of differences means no file of the farm or of the settings changed.
    EXPECT_EQ(Differences(farm.Snapshot(), before), std::vector<std::string>{});
}

}  // namespace
