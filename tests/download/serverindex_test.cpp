/*
 * Checks ParseServerIndex, which reads an index given as lines: a header, server lines up to
 * "end", then site lines of a server number and a name. It also checks ReadDownloadHosts, which
 * takes hosts from the registry file's Settings section and falls back to built-in hosts when none
 * are written.
 */
#include <gtest/gtest.h>

#include "download/downloadhosts.h"
#include "download/serverindex.h"
#include "platform/inireg.h"
#include "tempdir.h"

using namespace faldmark;

namespace {
// Nothing is trimmed or dropped, so a blank line stays a blank entry.
QStringList Lines(const char* text) { return QString::fromLatin1(text).split(u'\n'); }
}  // namespace

// Worked case: the header matches with spaces around it; flags read 1, then 0 when missing or not
// a number. "d" has flags 3, which is kDefault with kListingPage, and as the later default line it
// beats "a" for defaultServer. A quoted field loses its quotes and keeps its space.
TEST(ServerIndex, ServersFlagsDefaultAndSites) {
    const auto index = ParseServerIndex(Lines(
        "  *** Vostrel-Tovan server-index ***  \n"
        "a.example.net,/qk,1\n"
        "b.example.net,/qk\n"            // no flags: 0
        "\"c example\",/q k,x\n"         // flags not a number: 0
        "d.example.net,/qk,3\n"          // a later default wins
        "end\n"
        "0,Farm one\n"
        "3,\"Second Farm\"\n"
        "x,Bad number\n"
        "7\n"
        "1,north"));
    ASSERT_TRUE(index);
    ASSERT_EQ(index->servers.size(), 4u);
    EXPECT_EQ(index->servers[0].flags, 1);
    EXPECT_EQ(index->servers[1].flags, 0);
    EXPECT_EQ(index->servers[1].fields.size(), 2);
    EXPECT_EQ(index->servers[2].flags, 0);
    EXPECT_EQ(index->servers[2].fields[0], u"c example");
    EXPECT_EQ(index->servers[3].flags, ServerEntry::kDefault | ServerEntry::kListingPage);
    EXPECT_EQ(index->defaultServer, 3);
    // An unquoted site name ends at its first space, so "Farm one" gives "Farm". A line whose
    // number does not read, and a line with no name, are left out.
    const std::vector<std::pair<int, QString>> sites = {
        {0, QStringLiteral("Farm")}, {3, QStringLiteral("Second Farm")}, {1, QStringLiteral("north")}};
    EXPECT_EQ(index->sites, sites);
}

// Refused: no server line, another header, an empty line straight after the header, and no lines
// at all. Flags 2 lack the default bit, so that index reads with defaultServer -1.
TEST(ServerIndex, RejectsWhatIsNoIndex) {
    EXPECT_FALSE(ParseServerIndex(Lines("*** Vostrel-Tovan server-index ***")));
    EXPECT_FALSE(ParseServerIndex(Lines("*** another header ***\na.example.net,/qk,1")));
    EXPECT_FALSE(ParseServerIndex(Lines("*** Vostrel-Tovan server-index ***\n\n0,Farm")));
    EXPECT_FALSE(ParseServerIndex(QStringList()));
    const auto noDefault = ParseServerIndex(Lines("*** Vostrel-Tovan server-index ***\na.example.net,/qk,2"));
    ASSERT_TRUE(noDefault);
    EXPECT_EQ(noDefault->defaultServer, -1);
}

TEST(DownloadHosts, DefaultsUnderExampleNetAndSettings) {
    TempDir folder;
    const RegistryFile registry(QString::fromStdString(folder.file("registry.reg")));
    const DownloadHosts defaults = ReadDownloadHosts(registry);
    ASSERT_EQ(defaults.indexServers.size(), DownloadHosts::kMaxIndexServers);
    for (const QString& host : defaults.indexServers) EXPECT_TRUE(host.endsWith(u".example.net")) << host.toStdString();
    EXPECT_TRUE(defaults.mainHost.endsWith(u"example.net"));
    EXPECT_TRUE(defaults.reportUrl.contains(u".example.net/"));

    TIniReg settings(QStringLiteral("Settings"), registry);
    // Seven entries are cut to the first five, and the space after a comma is dropped.
    settings.WriteString(QStringLiteral("IndexServers"), QStringLiteral("127.0.0.1:8001, 127.0.0.1:8002,a,b,c,d,e"));
    settings.WriteString(QStringLiteral("MainHost"), QStringLiteral("127.0.0.1:8001"));
    settings.WriteString(QStringLiteral("ReportURL"), QStringLiteral("http://127.0.0.1:8001/report.php"));
    const DownloadHosts set = ReadDownloadHosts(registry);
    EXPECT_EQ(set.indexServers,
              (QStringList{QStringLiteral("127.0.0.1:8001"), QStringLiteral("127.0.0.1:8002"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(set.mainHost, u"127.0.0.1:8001");
    EXPECT_EQ(set.reportUrl, u"http://127.0.0.1:8001/report.php");
}
