// The run's server index: the local copy read, a fresh one fetched from the
// index servers, and the server chosen for a site.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "download/ftpbyhttp.h"
#include "download/serverlist.h"
#include "download/sitedownload.h"
#include "platform/encr.h"
#include "platform/inireg.h"
#include "serverfixture.h"

using namespace faldmark;

namespace {

// Keeps only the status text of messages logged with mode 1; the refresh test counts the
// index-fetch lines among them.
class NullReporter : public TDownloadReporter {
public:
    void LogMessage(const QString&, const QString& status, int mode) override {
        if (mode == 1) lines << status;
    }
    void LogLine(const QString&) override {}
    bool RunCancelled() const override { return false; }
    QStringList lines;
};

class ServerListTest : public ::testing::Test {
protected:
    // Points FALDMARK_REGISTRY at this test's own settings file before any TIniReg is made, then
    // registers Farm1 and Farm2 with the shared data folder as Path. owned_ keeps the sites alive;
    // sites_ is the pointer list that LoadFile and Refresh match site lines against, setting each
    // site's ServerIndex.
    void SetUp() override {
        dltest::App();
        setenv("FALDMARK_REGISTRY", dir_.file("registry.reg").c_str(), 1);
        for (const char* name : {"Farm1", "Farm2"}) {
            QDir().mkpath(Base() + QLatin1String(name));
            TIniReg(QStringLiteral("Sites\\") + QLatin1String(name)).WriteString(QStringLiteral("Path"), Base());
            owned_.push_back(std::make_unique<TRegSite>(QLatin1String(name), QString()));
            sites_.push_back(owned_.back().get());
        }
    }
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }
    QString Base() const { return QString::fromStdString(dir_.path()) + QStringLiteral("data/"); }
    // Joins the lines with newlines, with none at the end, and stores them encrypted with the
    // common index password; the returned path goes straight to LoadFile.
    QString Write(const QString& name, const QStringList& lines) {
        const QString path = QString::fromStdString(dir_.path()) + name;
        TCrypt("tobnaqelfrum").EncryptFile(lines.join(u'\n').toUtf8(), path);
        return path;
    }

    TempDir dir_;
    std::vector<std::unique_ptr<TRegSite>> owned_;
    std::vector<TRegSite*> sites_;
};


// Worked case: "a" and "c" both carry the default bit and the later one wins, giving 2. "2,FARM1"
// names Farm1 despite its case, "x,farm2" leaves Farm2 at -1, and a line naming no known site does
// not fail the load.
TEST_F(ServerListTest, FlagsDefaultServerAndSites) {
    TServerList list;
    ASSERT_TRUE(list.LoadFile(Write(QStringLiteral("i.dat"), {dltest::kIndexHeader, QStringLiteral("a.example,/qa,1"),
                                                              QStringLiteral("b.example,/qb"),  // no flags: 0
                                                              QStringLiteral("c.example,/qc,3"),
                                                              QStringLiteral("d.example,/qd,x"),  // not a number: 0
                                                              QStringLiteral("end"), QStringLiteral("2,FARM1"),
                                                              QStringLiteral("x,farm2"), QStringLiteral("1,nosuchsite")}),
                              "tobnaqelfrum", sites_));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.DefaultServer(), 2);  // the later of two default lines
    EXPECT_EQ(sites_[0]->ServerIndex, 2);
    EXPECT_EQ(sites_[1]->ServerIndex, -1);  // its line's number does not read
    struct Case {
        int n;
        const char* host;
        const char* folder;
        bool listingPage;
    };
    // Choose gives a server's host and its folder with a trailing slash. A server line with only
    // two fields counts as none and gives the main host at "/". An index past the end, or -1,
    // gives the default server, whose flags 3 include the listing page.
    for (const Case& c : {Case{0, "a.example", "/qa/", false}, Case{1, "main.example", "/", false},  // two fields: no server
                          Case{2, "c.example", "/qc/", true}, Case{3, "d.example", "/qd/", false},
                          Case{4, "c.example", "/qc/", true},  // beyond the list: the default server
                          Case{-1, "c.example", "/qc/", true}}) {
        SCOPED_TRACE(c.n);
        const TServerChoice choice = list.Choose(c.n, QStringLiteral("main.example"));
        EXPECT_EQ(choice.host, QLatin1String(c.host));
        EXPECT_EQ(choice.folder, QLatin1String(c.folder));
        EXPECT_EQ(choice.FolderHasListingPage(), c.listingPage);
    }
}

TEST_F(ServerListTest, ARejectedIndexKeepsTheOldOne) {
    TServerList list;
    ASSERT_TRUE(list.LoadFile(Write(QStringLiteral("good.dat"), {dltest::kIndexHeader, QStringLiteral("a.example,/qa,0"), QString(),
                                                                 QStringLiteral("0,Farm2")}),
                              "tobnaqelfrum", sites_));
    EXPECT_EQ(list.DefaultServer(), -1);
    // Three refused indexes: a wrong header, a header only, and an empty line straight after the
    // header. Each leaves the one loaded entry and Farm2's ServerIndex of 0 in place.
    for (const QStringList& bad : {QStringList{QStringLiteral("*** another header ***"), QStringLiteral("b.example,/qb,1")},
                                   QStringList{dltest::kIndexHeader}, QStringList{dltest::kIndexHeader, QString(), QStringLiteral("0,Farm1")}}) {
        SCOPED_TRACE(bad.join(u'|').toStdString());
        EXPECT_FALSE(list.LoadFile(Write(QStringLiteral("bad.dat"), bad), "tobnaqelfrum", sites_));
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(sites_[1]->ServerIndex, 0);
    }
    // Another password, a missing file: the same.
    EXPECT_FALSE(list.LoadFile(QString::fromStdString(dir_.path()) + QStringLiteral("good.dat"), "other", sites_));
    EXPECT_FALSE(list.LoadFile(QString::fromStdString(dir_.path()) + QStringLiteral("none.dat"), "tobnaqelfrum", sites_));
    EXPECT_EQ(list.Count(), 1);
    // Without a default server, a site beyond the list goes to the main host.
    EXPECT_EQ(list.Choose(5, QStringLiteral("main.example")).host, QStringLiteral("main.example"));
    // Without a default server, an index past the end gives the main host at "/"; a list that has
    // loaded nothing does the same for index 0.
    EXPECT_EQ(list.Choose(5, QStringLiteral("main.example")).folder, QStringLiteral("/"));
    EXPECT_EQ(TServerList().Choose(0, QStringLiteral("main.example")).host, QStringLiteral("main.example"));
}

// Refresh tries the index servers in list order until one gives a valid index, reporting each try,
// and writes that index over the local copy. It runs once a run: a second call returns false until
// NewRun.
TEST_F(ServerListTest, RefreshTriesIndexServersInTurnOnceARun) {
    dltest::ServerTree good(QString::fromStdString(dir_.path()) + QStringLiteral("good"));
    good.Index({dltest::kIndexHeader, QStringLiteral("fresh.example,/qf,1"), QString(), QStringLiteral("0,farm1")});
    dltest::ServerTree bad(QString::fromStdString(dir_.path()) + QStringLiteral("bad"));
    bad.Index({QStringLiteral("not an index"), QStringLiteral("x,/y,1")});
    dltest::Server badServer(bad.Root()), goodServer(good.Root());
    ASSERT_GT(goodServer.Port(), 0);
    const QString local = Write(QStringLiteral("tovan.dat"), {dltest::kIndexHeader, QStringLiteral("old.example,/qo,1")});
    TFtpByHttp client;
    client.SetRetries(0);
    NullReporter reporter;
    TServerList list;
    // A closed port, a wrong index, then a good one.
    const QStringList servers{QStringLiteral("127.0.0.1:1"), badServer.Host(), goodServer.Host()};
    EXPECT_TRUE(list.Refresh(client, reporter, servers, local, "tobnaqelfrum", sites_));
    EXPECT_EQ(list.Choose(0, QString()).host, QStringLiteral("fresh.example"));
    EXPECT_EQ(sites_[0]->ServerIndex, 0);
    // One line for each index server tried: the closed port, the wrong header and the good one.
    EXPECT_EQ(reporter.lines.filter(QStringLiteral("Retrieving server index: ")).size(), 3);
    // The fresh index is now the local copy.
    TServerList again;
    EXPECT_TRUE(again.LoadFile(local, "tobnaqelfrum", sites_));
    EXPECT_EQ(again.Choose(0, QString()).host, QStringLiteral("fresh.example"));
    // Once a run.
    EXPECT_FALSE(list.Refresh(client, reporter, servers, local, "tobnaqelfrum", sites_));
    list.NewRun();
    // No index server gives one: the local copy is read, false.
    EXPECT_FALSE(list.Refresh(client, reporter, {badServer.Host()}, local, "tobnaqelfrum", sites_));
    EXPECT_EQ(list.Choose(0, QString()).host, QStringLiteral("fresh.example"));
}

}  // namespace
