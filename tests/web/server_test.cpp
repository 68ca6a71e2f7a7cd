// faldmark-web on loopback serving the generated demo farm: the pages and
// the JSON carry the figures the command line gives for the same site, the
// chart pages page through the logged days, the export is the command
// line's, a site that cannot open says why, a download shows on the next
// load, and nothing of the farm is written.
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "httpclient.h"
#include "webfarm.h"
#include "webprocess.h"

namespace {

// Suite-wide fixture: one farm, one server process and a snapshot of the farm are created once
// before the first test and freed after the last. The tests only read through the server, so only
// the final check depends on running last.
class WebServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        farm_ = new WebFarm();
        // The snapshot is taken before the server starts, so anything the server writes during any
        // test shows up as a difference in the last test.
        before_ = new std::map<std::string, std::string>(farm_->Snapshot());
        server_ = new WebProcess(farm_->Registry(), farm_->Home(), {"--listen", "127.0.0.1:0"});
    }
    static void TearDownTestSuite() {
        // Objects are freed in reverse order of creation, the server first, so the farm's folder
        // still exists while the server process is torn down.
        delete server_;
        delete before_;
        delete farm_;
    }

    static HttpAnswer Page(const std::string& target) { return Get(server_->port(), target); }
    // Status and content type are checked with EXPECT, so a bad answer is reported but parsing
    // still runs. A body that is not JSON gives an empty document, and later lookups fail on their
    // own assertions.
    static QJsonDocument Json(const std::string& target) {
        const HttpAnswer a = Page(target);
        EXPECT_EQ(a.status, 200) << target << "\n" << a.body;
        EXPECT_EQ(a.Header("content-type"), "application/json") << target;
        return QJsonDocument::fromJson(QByteArray::fromStdString(a.body));
    }

    // Matches the exact name "Demo1". If it is missing, the test records a failure and gets an
    // empty object, whose lookups give undefined values.
    static QJsonObject DemoSite() {
        for (const QJsonValue& site : Json("/api/sites").array())
            if (site["name"].toString() == QStringLiteral("Demo1")) return site.toObject();
        ADD_FAILURE() << "no Demo1 in /api/sites";
        return QJsonObject();
    }

    // The day after Demo1's last logged day, as the site list gives it.
    static std::string DayAfterLast() {
        // For example, a lastDay of 2025-03-31 gives "2025-04-01". Chart links that reach the end
        // of the data use this day as their end.
        return QDate::fromString(DemoSite()["lastDay"].toString(), Qt::ISODate).addDays(1).toString(Qt::ISODate).toStdString();
    }

    static WebFarm* farm_;
    static std::map<std::string, std::string>* before_;
    static WebProcess* server_;
};

WebFarm* WebServer::farm_ = nullptr;
std::map<std::string, std::string>* WebServer::before_ = nullptr;
WebProcess* WebServer::server_ = nullptr;

// HTML-escapes the same five characters the pages are expected to escape, so plain expected text
// can be searched in raw HTML. For example, "a<b" becomes "a&lt;b".
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The texts of the table cells (td) of an HTML fragment, in order.
std::vector<std::string> Cells(const std::string& html) {
    std::vector<std::string> cells;
    const std::regex td("<td[^>]*>([^<]*)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), td); it != std::sregex_iterator(); ++it)
        cells.push_back((*it)[1]);
    return cells;
}

// Removes spaces only, at both ends. An empty or all-space string gives an empty result, and "  H1
// " gives "H1".
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST_F(WebServer, OverviewCarriesTheCommandLinesFiguresForEveryPeriod) {
    // CSV row 0 is the header. In each later row, column 0 is the padded airspace name and the
    // other columns line up one-to-one with the JSON row's cells.
    for (const int days : {1, 7, 14, 30}) {
        const auto cli = CsvRows(farm_->Cli("overview '" + farm_->Demo() + "' --period " + std::to_string(days) + " --csv"));
        ASSERT_GT(cli.size(), 1u);
        const QJsonObject json = Json("/api/site/Demo1/overview?days=" + std::to_string(days)).object();
        const QJsonArray rows = json["rows"].toArray();
        ASSERT_EQ(static_cast<size_t>(rows.size()), cli.size() - 1) << days;
        std::vector<std::string> expectedCells;
        for (size_t r = 1; r < cli.size(); ++r) {
            const QJsonObject row = rows[static_cast<int>(r - 1)].toObject();
            EXPECT_EQ(row["airspace"].toString().toStdString(), Trim(cli[r][0]));
            const QJsonArray cells = row["cells"].toArray();
            ASSERT_EQ(static_cast<size_t>(cells.size()), cli[r].size() - 1);
            for (size_t c = 1; c < cli[r].size(); ++c) {
                const QJsonValue cell = cells[static_cast<int>(c - 1)];
                // An empty CSV field must be a JSON null. Its escaped, empty text is still pushed,
                // so the HTML card is expected to show an empty cell in that place.
                if (cli[r][c].empty()) {
                    EXPECT_TRUE(cell.isNull());
                } else {
                    EXPECT_EQ(cell["text"].toString().toStdString(), cli[r][c]);
                    // The demo data ended long ago: grey figures.
                    EXPECT_EQ(cell["age"].toString(), QStringLiteral("older"));
                }
                expectedCells.push_back(Escaped(cli[r][c]));
            }
        }
        // The site's card on the farm page shows the same cells in order.
        const HttpAnswer page = Page("/?days=" + std::to_string(days));
        ASSERT_EQ(page.status, 200);
        const size_t card = page.body.find(">Demo1</a></h2>");
        ASSERT_NE(card, std::string::npos);
        // The cell search is limited to Demo1's card, from its heading to the end of its section,
        // so cells of other sites' cards do not mix in.
        const std::vector<std::string> shown = Cells(page.body.substr(card, page.body.find("</section>", card) - card));
        EXPECT_EQ(shown, expectedCells) << days;
        EXPECT_NE(page.body.find("class=\"n older\""), std::string::npos);
    }
}

TEST_F(WebServer, SitesThatCannotOpenShowTheirOwnReasonBesideTheOthers) {
    const HttpAnswer page = Page("/");
    ASSERT_EQ(page.status, 200);
    // The reasons the core gives, not a generic one.
    const CliRun empty = farm_->CliResult("overview '" + farm_->Folder("Empty") + "' --period 1");
    ASSERT_NE(empty.status, 0);
    // The command line's message, without its "faldmark-cli: ".
    const size_t said = empty.err.find("has no data");
    ASSERT_NE(said, std::string::npos) << empty.err;
    // The reason starts after the last program prefix before the found phrase, 14 being that
    // prefix's length, and it ends at the line break.
    const size_t from = empty.err.rfind("faldmark-cli: ", said) + 14;
    const std::string reason = empty.err.substr(from, empty.err.find('\n', said) - from);
    EXPECT_NE(reason.find("Site file not found"), std::string::npos) << reason;
    EXPECT_NE(page.body.find(Escaped(reason)), std::string::npos) << reason << "\n" << page.body;
    EXPECT_NE(page.body.find("The site folder " + farm_->Folder("Gone") + " is missing"), std::string::npos);
    // A name with markup is shown as text and linked encoded.
    EXPECT_NE(page.body.find(">" + Escaped(kMarkupSite) + "</a>"), std::string::npos);
    EXPECT_EQ(page.body.find("<i>"), std::string::npos);
    // Percent-encoding of the markup site's name in the link: the space becomes %20, "<" and ">"
    // become %3C and %3E, "%" becomes %25, so "%2F" turns into "%252F", and "&" becomes %26.
    // Because of this, "%2F" is never decoded into a path slash.
    EXPECT_NE(page.body.find("href=\"/site/Barn%20%3Ci%3E%252F%26x/?days=1\""), std::string::npos) << page.body;
    EXPECT_EQ(Page("/site/Barn%20%3Ci%3E%252F%26x/").status, 200);

    const QJsonArray sites = Json("/api/sites").array();
    // The four sites are Demo1, Empty, Gone and the markup site, and only Demo1 opens.
    ASSERT_EQ(sites.size(), 4);
    for (const QJsonValue& site : sites) {
        const QString name = site["name"].toString();
        EXPECT_EQ(site["open"].toBool(), name == QStringLiteral("Demo1")) << name.toStdString();
        if (name == QStringLiteral("Empty")) {
            EXPECT_EQ(site["problem"].toString().toStdString(), reason);
        }
    }
}

TEST_F(WebServer, HouseReportCarriesTheReportRowsHintsAndChartLinks) {
    const auto cli = CsvRows(farm_->Cli("report '" + farm_->Demo() + "' H1 --csv"));
    const QJsonObject json = Json("/api/site/Demo1/H1/report").object();
    const QJsonArray views = json["views"].toArray();
    ASSERT_GE(views.size(), 5);
    // View v matches CLI row v + 1, after the header row. The command line may print more rows
    // than there are views.
    ASSERT_GE(cli.size(), static_cast<size_t>(views.size()) + 1);
    for (int v = 0; v < views.size(); ++v) {
        const auto& row = cli[static_cast<size_t>(v) + 1];
        EXPECT_EQ(views.at(v)["name"].toString().toStdString(), Trim(row[0]));
        const QJsonArray cells = views.at(v)["cells"].toArray();
        // Spaces are removed from both texts before comparing, so "12 °C" and "12°C" count as
        // equal.
        for (int c = 0; c < cells.size(); ++c)
            // The page draws a blank between value and units, as the window does.
            EXPECT_EQ(cells.at(c)["text"].toString().remove(u' ').toStdString(),
                      QString::fromStdString(row[static_cast<size_t>(c) + 1]).remove(u' ').toStdString())
                << v << "," << c;
    }
    const HttpAnswer page = Page("/site/Demo1/House%201/");
    ASSERT_EQ(page.status, 200) << page.body;
    const QJsonArray columns = json["columns"].toArray();
    for (const QJsonValue& column : columns)
        EXPECT_NE(page.body.find("<th title=\"" + Escaped(column["hint"].toString().toStdString()) + "\">" +
                                 Escaped(column["header"].toString().toStdString()) + "</th>"),
                  std::string::npos)
            << column["header"].toString().toStdString();
    // Each chart group is linked, ending on the day after the last logged day.
    const QJsonArray groups = DemoSite()["airspaces"].toArray().at(0)["chartGroups"].toArray();
    ASSERT_FALSE(groups.isEmpty());
    const std::string afterLast = DayAfterLast();
    // Each group's link ends on the day after the last logged day and spans 7 days. In the HTML
    // the "&" appears as "&amp;".
    for (const QJsonValue& g : groups)
        EXPECT_NE(page.body.find("/site/Demo1/House%201/chart/" +
                                 QUrl::toPercentEncoding(g.toString()).toStdString() + "?end=" + afterLast + "&amp;days=7"),
                  std::string::npos)
            << g.toString().toStdString();
    // Looked up ignoring case, by name or code; unknown ones are 404.
    EXPECT_EQ(Page("/site/demo1/h1/").status, 200);
    EXPECT_EQ(Page("/site/Demo1/House%209/").status, 404);
    EXPECT_EQ(Page("/site/Nowhere/").status, 404);
}

TEST_F(WebServer, ChartPagesDrawInlineAndPageThroughTheDays) {
    const QString group = DemoSite()["airspaces"].toArray().at(0)["chartGroups"].toArray().at(0).toString();
    const std::string g = QUrl::toPercentEncoding(group).toStdString();
    const std::string base = "/site/Demo1/House%201/chart/" + g;
    // An end of 2025-03-20 with 7 days shows 2025-03-13 to 2025-03-19, so the end day itself is
    // not included.
    HttpAnswer page = Page(base + "?end=2025-03-20&days=7");
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_NE(page.body.find("<svg"), std::string::npos);
    EXPECT_EQ(page.body.find("<?xml"), std::string::npos);
    EXPECT_NE(page.body.find("2025-03-13 to 2025-03-19"), std::string::npos);
    // Expected links are the end moved by -7, -1, +1 and +7 days at the same span, and two links
    // that change the span to 4 and to 14 days, each with its own end.
    for (const std::string link : {"?end=2025-03-13&amp;days=7", "?end=2025-03-19&amp;days=7", "?end=2025-03-21&amp;days=7",
                                    "?end=2025-03-27&amp;days=7", "?end=2025-03-19&amp;days=4", "?end=2025-03-23&amp;days=14"})
        EXPECT_NE(page.body.find(base + link), std::string::npos) << link;
    // Following "a day back".
    page = Page(base + "?end=2025-03-19&days=7");
    EXPECT_NE(page.body.find("2025-03-12 to 2025-03-18"), std::string::npos);
    // At the end of the data there is no page forward.
    page = Page(base + "?end=" + DayAfterLast() + "&days=7");
    EXPECT_EQ(page.status, 200);
    // With end set to the day after the last logged day, the last logged day is already shown. A
    // link one day further forward would point to this date, and it must be absent.
    const std::string beyond = QDate::fromString(QString::fromStdString(DayAfterLast()), Qt::ISODate).addDays(1).toString(Qt::ISODate).toStdString();
    EXPECT_EQ(page.body.find(base + "?end=" + beyond), std::string::npos);

    // The JSON series are the command line's chart CSV, null where it is empty.
    const auto cli = CsvRows(farm_->Cli("chart '" + farm_->Demo() + "' H1 '" + group.toStdString() + "' --end 2025-03-20 --days 1 --csv"));
    const QJsonObject json = Json("/api/site/Demo1/H1/chart/" + g + "?end=2025-03-20&days=1").object();
    const QJsonArray times = json["times"].toArray(), series = json["series"].toArray();
    ASSERT_EQ(static_cast<size_t>(times.size()), cli.size() - 1);
    ASSERT_FALSE(series.isEmpty());
    for (size_t r = 1; r < cli.size(); ++r) {
        EXPECT_EQ(times[static_cast<int>(r - 1)].toString().toStdString(), cli[r][0]);
        for (size_t s = 1; s < cli[r].size(); ++s) {
            // The series of the command line's column of that name.
            QJsonValue p = QJsonValue::Undefined;
            for (const QJsonValue& named : series)
                if (named["name"].toString().toStdString() == cli[0][s])
                    p = named["points"].toArray().at(static_cast<int>(r - 1));
            if (p.isUndefined()) continue;
            if (cli[r][s].empty())
                EXPECT_TRUE(p.isNull());
            else
                EXPECT_NEAR(p.toDouble(), std::stod(cli[r][s]), 1e-4 * std::max(1.0, std::abs(p.toDouble())));
        }
    }
}

TEST_F(WebServer, ExportIsTheCommandLinesExport) {
    const std::string out = farm_->dir().file("export.csv");
    // The command line writes the reference export to a file. The HTTP body must match that file
    // byte for byte, headers included.
    farm_->Cli("export '" + farm_->Demo() + "' --from 2025-03-01 --to 2025-03-02 --interval 600 " + "'" + out + "'");
    std::ifstream in(out);
    std::stringstream expected;
    expected << in.rdbuf();
    const HttpAnswer a = Page("/site/Demo1/House%201/export.csv?from=2025-03-01&to=2025-03-02&interval=600");
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.Header("content-type"), "text/csv; charset=utf-8");
    EXPECT_NE(a.Header("content-disposition").find("attachment; filename=\"Demo1-2025-03-01-2025-03-02.csv\""), std::string::npos);
    EXPECT_EQ(a.body, expected.str());
    const auto rows = CsvRows(a.body);
    ASSERT_GT(rows.size(), 2u);
    // At 600 s per row a day has 86400 / 600 = 144 rows, so two days give 288 rows plus the header
    // row.
    EXPECT_EQ(rows.size(), 1u + 2 * 144);
    // Chosen series only.
    const std::string first = rows[0][2];
    const HttpAnswer one = Page("/site/Demo1/H1/export.csv?from=2025-03-01&to=2025-03-01&series=" +
                                QUrl::toPercentEncoding(QString::fromStdString(first)).toStdString());
    ASSERT_EQ(one.status, 200) << one.body;
    EXPECT_EQ(CsvRows(one.body)[0], (std::vector<std::string>{"DATE", "TIME", first}));
}

TEST_F(WebServer, EveryAnswerCarriesTheRestrictiveHeaders) {
    // The targets are a page, a static file, the API, a 404 and a report, so error answers have to
    // carry the same headers as normal ones.
    for (const std::string target : {"/", "/style.css", "/api/sites", "/site/Nowhere/", "/site/Demo1/H1/"}) {
        const HttpAnswer a = Page(target);
        ASSERT_NE(a.status, 0) << target;
        EXPECT_NE(a.Header("content-security-policy").find("default-src 'none'"), std::string::npos) << target;
        EXPECT_EQ(a.Header("x-content-type-options"), "nosniff") << target;
        EXPECT_EQ(a.Header("referrer-policy"), "no-referrer") << target;
    }
}

TEST_F(WebServer, ZZNothingOfTheFarmOrTheSettingsWasWritten) {
    // Runs last in the suite (tests run in the order written).
    EXPECT_EQ(Differences(farm_->Snapshot(), *before_), std::vector<std::string>{});
}

// A download lands in a site's folder: the next page load shows it, with
// the same server still running.
TEST(WebServerReRead, ADownloadShowsOnTheNextPageLoad) {
    WebFarm farm;
    WebProcess server(farm.Registry(), farm.Home(), {"--listen", "127.0.0.1:0"});
    // At first Empty has only its site.ini, so the page shows a problem and no table.
    HttpAnswer page = Get(server.port(), "/site/Empty/");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("class=\"problem\""), std::string::npos);
    EXPECT_EQ(page.body.find("<table"), std::string::npos);
    // Demo1's data files, but not its site.ini, are copied into Empty while the server keeps
    // running. The next load then shows a table, so the server reads the folder again on each
    // request instead of keeping its first result.
    for (const auto& e : std::filesystem::directory_iterator(farm.Demo()))
        if (e.is_regular_file() && e.path().filename() != "site.ini")
            std::filesystem::copy_file(e.path(), std::filesystem::path(farm.Folder("Empty")) / e.path().filename());
    page = Get(server.port(), "/site/Empty/");
    EXPECT_NE(page.body.find("<table class=\"overview\""), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("class=\"problem\""), std::string::npos);
}

}  // namespace
