// The whole download run against a real HTTP server process serving a
// small server tree: the server index fetched when a site's access file is
// not where the default host has it, the sites brought up to date, the
// download log, the report, cancel and the update offer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdlib>

#include "download/downloadrun.h"
#include "download/servername.h"
#include "platform/encr.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "recordingscreen.h"
#include "serverfixture.h"
#include "testfiles.h"

using namespace faldmark;
using dltest::kIndexHeader;
using dltest::kSiteKey;
using dltest::ServerTree;

namespace {

// Used in both access records and in the settings; the checks below show it never reaches the log,
// the report or the screen.
const QString kPassword = QStringLiteral("wabeskint");

// Drives a TDownloadRun in this process against a separate HTTP server process; client_'s counters
// tell how many requests a run made.
class DownloadRunTest : public ::testing::Test {
protected:
    // Unlike the CLI test, both sites grant DemoUser, so runs that select Farm2 can finish it.
    void SetUp() override {
        dltest::App();
        setenv("FALDMARK_REGISTRY", dir_.file("registry.reg").c_str(), 1);
        for (const char* name : {"Farm1", "Farm2"}) {
            QDir().mkpath(Base() + QLatin1String(name));
            TIniReg reg(QStringLiteral("Sites\\") + QLatin1String(name));
            reg.WriteString(QStringLiteral("Path"), Base());
            reg.WriteBool(QStringLiteral("Download"), QLatin1String(name) == QLatin1String("Farm1"));
        }
        // The index puts Farm1 on server 0 (/qk/ of this host); the main
        // host's folder "/" has no sites.
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", kPassword.toLatin1(), "STATUS,2," + kSiteKey}});
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm2"), {{"DemoUser", kPassword.toLatin1(), "STATUS,2," + kSiteKey}});
        tree_.Add(QStringLiteral("qk"), QStringLiteral("qkt.dat"), "[T]\n", "tobnaqelfrum");
        // Each log file's content names the file, so a test can tell which day landed where.
        for (const char* log : {"farm1-2004-07-27-0000.qkd", "farm1-2004-07-28-0000.qkd"})
            tree_.Add(QStringLiteral("qk/farm1/data"), QLatin1String(log), QByteArray("log ") + log, kSiteKey);
        // After a run this file turns up under the site's csvdata folder.
        tree_.Add(QStringLiteral("qk/farm1/data"), QStringLiteral("feed.csv"), "date,feed\n", kSiteKey);
        tree_.Add(QStringLiteral("qk/farm2/data"), QStringLiteral("farm2-2004-07-28-0000.qkd"), "farm2 log", kSiteKey);
    }
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }

    QString Base() const { return QString::fromStdString(dir_.path()) + QStringLiteral("data/"); }

    // The index is written after the server starts because it names the server's host and port;
    // "0,Farm1" and "0,Farm2" put both sites on server 0, the /qk folder.
    void Start(QStringList extra = {}) {
        server_ = std::make_unique<dltest::Server>(tree_.Root(), extra);
        ASSERT_GT(server_->Port(), 0);
        // The index names this server.
        tree_.Index({kIndexHeader, server_->Host() + QStringLiteral(",/qk,1"), QString(), QStringLiteral("0,Farm1"),
                     QStringLiteral("0,Farm2")});
        settings_.hosts.indexServers = {server_->Host()};
        // The main host is the same server, but its root folder has no sites, so the first try at
        // Farm1 fails and the index is then fetched.
        settings_.hosts.mainHost = server_->Host();
        settings_.hosts.reportUrl = QStringLiteral("http://%1/report/qk_report.php").arg(server_->Host());
        settings_.http.retries = 1;
        settings_.http.timeoutSeconds = 10;
        settings_.userName = QStringLiteral("DemoUser");
        settings_.password = kPassword;
        settings_.filePassword = "tobnaqelfrum";
        settings_.mainLogDir = Base();
        settings_.dropFolder = QString::fromStdString(dir_.path()) + QStringLiteral("drop/");
        settings_.reportRecipient = QStringLiteral("reports@example.net");
    }

    // New site objects are built on each call, after any registry change the test made before it.
    TDownloadOutcome RunOnce(const TDownloadSelection& selection = {TDownloadSelection::kSelected, {}}) {
        sites_.clear();
        for (const char* name : {"Farm1", "Farm2"}) sites_.push_back(std::make_unique<TRegSite>(QLatin1String(name), QString()));
        std::vector<TRegSite*> sites;
        for (auto& s : sites_) sites.push_back(s.get());
        run_.SetSettings(settings_);
        run_.SetSites(sites, selection);
        printed_.clear();
        // The connection is removed after the run, or a second RunOnce would record each line
        // twice.
        QObject::connect(&run_, &TDownloadRun::logLine, &run_, [this](const QString& line) { printed_ << line; });
        const TDownloadOutcome outcome = run_.Run();
        QObject::disconnect(&run_, &TDownloadRun::logLine, nullptr, nullptr);
        return outcome;
    }
    // The server index as the last run left it in the main logging directory.
    void SeedLocalIndex() {
        // The server's stored index, under its server name, becomes the local copy a run would
        // otherwise fetch.
        QFile::copy(tree_.Root() + QStringLiteral("/tovan/") + LocalToServerName(QStringLiteral("tovan.dat")),
                    Base() + QStringLiteral("tovan.dat"));
    }
    QString LogText() const { return QString::fromUtf8(ReadAll(Base() + QStringLiteral("qkdownload.txt"))); }
    // A separate client reads the server's control paths (posts, hits), so client_'s request count
    // stays the run's own.
    QByteArray Fetch(const QString& path) {
        TFtpByHttp probe;
        probe.SetHost(server_->Host());
        probe.Get(path, QString::fromStdString(dir_.file("probe.txt")));
        return ReadAll(QString::fromStdString(dir_.file("probe.txt")));
    }

    // Before the client: a network manager wants the application first.
    const bool appReady_ = (dltest::App(), true);
    TempDir dir_;
    ServerTree tree_{QString::fromStdString(dir_.path()) + QStringLiteral("srv")};
    std::unique_ptr<dltest::Server> server_;
    TDownloadSettings settings_;
    TFtpByHttp client_;
    // Holds client_, which is declared before it and therefore built before and destroyed after
    // it.
    TDownloadRun run_{client_};
    std::vector<std::unique_ptr<TRegSite>> sites_;
    QStringList printed_;
    // Tests set its answers and read back the questions asked and the status text shown.
    RecordingScreen screen_;
};

TEST_F(DownloadRunTest, NothingSelectedRequestsNothing) {
    Start();
    TIniReg(QStringLiteral("Sites\\Farm1")).WriteBool(QStringLiteral("Download"), false);
    const TDownloadOutcome outcome = RunOnce();
    // With Download off for Farm1 nothing is selected, and the run logs only its two opening lines
    // without a single request.
    const QStringList lines = LogText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tInitiating Download")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tPolling sites...")));
    EXPECT_EQ(client_.Counters().requests, 0u);
    EXPECT_TRUE(outcome.sites.empty());
    EXPECT_EQ(printed_, lines);
}

TEST_F(DownloadRunTest, SitesBroughtUpToDateWithTheIndexFetchedOnce) {
    settings_.diag = 1;
    settings_.sendReport = true;
    Start();
    const TDownloadOutcome outcome = RunOnce();
    EXPECT_TRUE(outcome.AllSitesDone()) << outcome.error.toStdString();
    ASSERT_EQ(outcome.sites.size(), 1u);
    EXPECT_EQ(outcome.sites[0].name, QStringLiteral("Farm1"));
    // Both days of Farm1's logs were fetched, and Farm2, not selected, got nothing.
    EXPECT_EQ(outcome.sites[0].logFilesFetched, 2u);
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")), QByteArray("log farm1-2004-07-28-0000.qkd"));
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("Farm1/csvdata/feed.csv")), QByteArray("date,feed\n"));
    EXPECT_FALSE(QFile::exists(Base() + QStringLiteral("Farm2/farm2-2004-07-28-0000.qkd")));
    // The main host had no access file for Farm1: the index was fetched,
    // kept as the local copy, and the site tried again on its server.
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error :  Farm1 - Access File Retrieval Error")));
    // The first index server is numbered 0; the index is fetched once, not once per failing site.
    EXPECT_EQ(log.count(QStringLiteral("Retrieving server index: 0")), 1);
    EXPECT_TRUE(QFile::exists(Base() + QStringLiteral("tovan.dat")));
    EXPECT_TRUE(log.contains(QStringLiteral("Downloaded : farm1-2004-07-27-0000.qkd")));
    EXPECT_TRUE(log.contains(QStringLiteral("Disconnecting from server...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Get (200, 0)\thttp://")));  // Diag
    // The lines passed through logLine, joined with the log's trailing newline, equal the file, so
    // each log line is emitted once and in order.
    EXPECT_EQ(printed_.join(u'\n') + u'\n', log);

    // The report: URL-encoded, the site's summary, never the password.
    const QByteArray posts = Fetch(QStringLiteral("/_/posts"));
    EXPECT_TRUE(posts.contains("user=DemoUser")) << posts.toStdString();
    EXPECT_TRUE(posts.contains("subject=%2A%2A%2A%20QK%20%2A%2A%2A"));
    EXPECT_TRUE(posts.contains("recipient=reports%40example.net"));
    EXPECT_TRUE(posts.contains("site0=Farm1%2C4%2C"));
    EXPECT_FALSE(posts.contains("site1="));
    // Neither the password nor the file key anywhere: log, output, report, screen.
    for (const QByteArray& secret : {kPassword.toLatin1(), kSiteKey}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(log.contains(QLatin1String(secret)));
        EXPECT_FALSE(posts.contains(secret));
        EXPECT_FALSE(screen_.status.join(u'\n').contains(QLatin1String(secret)));
    }
    // The report run sets the site's stage back to 0.
    EXPECT_EQ(sites_[0]->DownloadStage, 0);  // reset by the report

    // A second run fetches nothing new, and the local index needs no refresh.
    RunOnce();
    // The second run finds nothing new, and the local index saved by the first run spares a second
    // fetch.
    EXPECT_FALSE(LogText().contains(QStringLiteral("Downloaded : farm1-2004-07-2")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Retrieving server index")));
}

TEST_F(DownloadRunTest, ReportOnlyWithQkrOn) {
    Start();
    settings_.sendReport = false;
    RunOnce();
    // The server counts hits per path; "0" means the report was never posted.
    EXPECT_EQ(Fetch(QStringLiteral("/_/hits/report/qk_report.php")), QByteArray("0"));
}

TEST_F(DownloadRunTest, ListedAndAllSelections) {
    Start();
    // The listed name is in upper case, so the file list matches site names regardless of case.
    TDownloadOutcome outcome = RunOnce({TDownloadSelection::kFileList, {QStringLiteral("FARM2")}});
    ASSERT_EQ(outcome.sites.size(), 1u);
    EXPECT_EQ(outcome.sites[0].name, QStringLiteral("Farm2"));
    EXPECT_TRUE(outcome.AllSitesDone());
    outcome = RunOnce({TDownloadSelection::kAllSites, {}});
    EXPECT_EQ(outcome.sites.size(), 2u);
}

TEST_F(DownloadRunTest, CancelDuringTheSiteLoop) {
    settings_.sendReport = true;
    // Log files answer 20 seconds late; Cancel comes after half a second.
    Start({QStringLiteral("--slow"), LocalToServerName(QStringLiteral(".qkd")) + QStringLiteral(":20000")});
    // A stored server version is written here, so the absence of an update question below depends
    // on the cancel.
    TIniReg(QStringLiteral("Settings")).WriteInteger(QStringLiteral("QKServerVersion"), 99999);
    // The timer fires inside Run(), so Run keeps processing events while the slow .qkd answer is
    // awaited.
    QTimer::singleShot(500, &run_, [this] { run_.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    const TDownloadOutcome outcome = RunOnce();
    std::printf("cancel answered after %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.AllSitesDone());
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("\tCancelling Download...")));
    // The older day, held 20 s by the server, never arrives.
    EXPECT_FALSE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-27-0000.qkd")));
    EXPECT_TRUE(screen_.questions.isEmpty());  // no update offered
    // No request after Cancel: not even the report.
    EXPECT_EQ(Fetch(QStringLiteral("/_/hits/report/qk_report.php")), QByteArray("0"));
}

TEST_F(DownloadRunTest, UpdateOfferedStoredAndNeverRun) {
    Start();
    // The executable is named after the version padded to four digits: a program version of 123
    // gives qkv0124.exe for the newer one.
    SeedLocalIndex();  // the version is looked for on the default server
    const int own = VersionNumber();
    const int newer = own + 1;
    tree_.AddRaw(QStringLiteral("qk"), LocalToServerName(QStringLiteral("qkv%1.exe").arg(newer, 4, 10, QLatin1Char('0'))),
                 "#!/bin/sh\necho ran > ran.txt\n");
    screen_.answers = {TScreen::Answer::Yes};
    QString offered;
    QObject::connect(&run_, &TDownloadRun::updateFetched, &run_, [&offered](const QString& path) { offered = path; });
    RunOnce();
    ASSERT_EQ(screen_.questions.size(), 1);
    EXPECT_EQ(screen_.questions[0], QStringLiteral("Faldmark update %1 is now available. Download now?").arg(newer));
    const QString stored = settings_.dropFolder + QStringLiteral("qkv%1.exe").arg(newer, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(offered, stored);
    EXPECT_EQ(ReadAll(stored), QByteArray("#!/bin/sh\necho ran > ran.txt\n"));
    // The file is only stored in the drop folder, never made executable or started.
    EXPECT_FALSE(QFileInfo(stored).isExecutable());
    // Storing the offered version is what keeps the second run below from asking again.
    EXPECT_EQ(TIniReg(QStringLiteral("Settings")).ReadInteger(QStringLiteral("QKLastDownloadedVersion"), 0), newer);
    // That version is not offered again.
    RunOnce();
    EXPECT_EQ(screen_.questions.size(), 1);
}

TEST_F(DownloadRunTest, NoUpdateOfferWhenTheProgramIsNotOlder) {
    Start();
    SeedLocalIndex();
    const int own = VersionNumber();
    // A server version equal to or one below the program's own gives no question, even with a Yes
    // answer waiting.
    for (int server : {own, own - 1}) {
        SCOPED_TRACE(server);
        // Each round removes the last round's file, so only the version under test is on the
        // server.
        tree_.Remove(QStringLiteral("qk"), QStringLiteral("qkv%1.exe").arg(own, 4, 10, QLatin1Char('0')));
        tree_.AddRaw(QStringLiteral("qk"), LocalToServerName(QStringLiteral("qkv%1.exe").arg(server, 4, 10, QLatin1Char('0'))), "x");
        TIniReg(QStringLiteral("Settings")).WriteInteger(QStringLiteral("QKServerVersion"), server);
        screen_.answers = {TScreen::Answer::Yes};
        RunOnce();
        EXPECT_TRUE(screen_.questions.isEmpty());
    }
}

TEST_F(DownloadRunTest, MissingMainLogDirStartsNothing) {
    Start();
    // The folder does not exist, and Run() throws before making any request.
    settings_.mainLogDir = Base() + QStringLiteral("missing/");
    run_.SetSettings(settings_);
    try {
        run_.Run();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Unable to create download log file - directory does not exist ")));
    }
    EXPECT_EQ(client_.Counters().requests, 0u);
}

TEST_F(DownloadRunTest, NothingIsWrittenOutsideTheSitesAndTheLoggingFolder) {
    Start();
    // The link a stranger planted in a site folder is replaced, not followed;
    // no scratch file goes to the temporary folder either.
    const QString tmp = QString::fromStdString(dir_.path()) + QStringLiteral("tmp/");
    QDir().mkpath(tmp);
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points into the test folder so any scratch file the run writes there would be found;
    // the old value is put back after the run.
    qputenv("TMPDIR", tmp.toUtf8());
    QDir().mkpath(QString::fromStdString(dir_.path()) + QStringLiteral("outside"));
    QFile victim(QString::fromStdString(dir_.path()) + QStringLiteral("outside/victim.qkd"));
    victim.open(QIODevice::WriteOnly);
    victim.write("the victim");
    victim.close();
    // A relative link in the site folder points at a file outside all the data; the run must
    // replace the link with the fetched file and leave the target untouched.
    QFile::link(QStringLiteral("../../outside/victim.qkd"), Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd"));
    const TDownloadOutcome outcome = RunOnce();
    qputenv("TMPDIR", oldTmp);
    EXPECT_TRUE(outcome.AllSitesDone()) << outcome.error.toStdString();
    EXPECT_EQ(ReadAll(QString::fromStdString(dir_.path()) + QStringLiteral("outside/victim.qkd")), QByteArray("the victim"));
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")), QByteArray("log farm1-2004-07-28-0000.qkd"));
    EXPECT_TRUE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // At the top only the data (sites and logging folder), the server's
    // tree, the settings and the two folders of this test.
    QStringList top = QDir(QString::fromStdString(dir_.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The registry file is left out by prefix, together with any file whose name starts with it.
    top.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("registry.reg")); });
    // No drop folder appears, since nothing was offered.
    EXPECT_EQ(top, (QStringList{QStringLiteral("data"), QStringLiteral("outside"), QStringLiteral("srv"), QStringLiteral("tmp")}));
}

TEST_F(DownloadRunTest, ASecondRunAtOnceEndsAndLeavesTheFirstRunsLog) {
    Start();
    // A log from the "first run" is in place, so the test can show the second run leaves it
    // untouched.
    QFile log(Base() + QStringLiteral("qkdownload.txt"));
    log.open(QIODevice::WriteOnly);
    log.write("the first run's lines\n");
    log.close();
    // The first run holds the lock of the main logging directory.
    const int fd = ::open(QFile::encodeName(Base() + QLatin1String(TDownloadRun::kLockFileName)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The test holds an exclusive flock on the lock file in the main logging folder, standing in
    // for a run already under way.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    try {
        RunOnce();
        ADD_FAILURE() << "ran beside the first";
    } catch (const DownloadBusyError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("A download is already running")));
    }
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("qkdownload.txt")), QByteArray("the first run's lines\n"));
    // The busy run ends before its first request and before touching the log.
    EXPECT_EQ(client_.Counters().requests, 0u);
    ::close(fd);
    // Once it is over the next run goes ahead.
    EXPECT_TRUE(RunOnce().AllSitesDone());
}

TEST_F(DownloadRunTest, AStalledIndexServerCostsOneTimeOutAndIsLogged) {
    // The first index server answers nothing for 30 s; the second is good.
    TempDir emptyTree;
    // Its tree is empty and its index answer is held back for 30 s, far longer than any time-out
    // here.
    dltest::Server stalled(QString::fromStdString(emptyTree.path()), {QStringLiteral("--slow"), QStringLiteral("tovan:30000")});
    ASSERT_GT(stalled.Port(), 0);
    Start();
    settings_.hosts.indexServers = {stalled.Host(), server_->Host()};
    // Long enough that the good server answers in time on a busy machine.
    settings_.http.timeoutSeconds = 3;
    // Three retries of 3 s each could add up, but the elapsed bound of 25 s shows the stalled
    // server costs only one time-out before the next server answers.
    settings_.http.retries = 3;
    QElapsedTimer clock;
    clock.start();
    const TDownloadOutcome outcome = RunOnce();
    EXPECT_LT(clock.elapsed(), 25000);
    EXPECT_TRUE(outcome.AllSitesDone()) << outcome.error.toStdString();
    const QString log = LogText();
    // Named as it happened, once: the next index server is the retry. Whether the read time-out
    // or the minimum rate noticed the silence first depends on the machine's load.
    const QRegularExpression timeOut(QStringLiteral("Http: time-out: (nothing from )?") +
                                     QRegularExpression::escape(stalled.Host() + QStringLiteral("/tovan/")));
    // Exactly one time-out line for the stalled server's index path, with the optional wording
    // matching either way the silence is noticed.
    EXPECT_EQ(log.count(timeOut), 1) << log.toStdString();
    // Index 1 is the second entry in indexServers, the good server.
    EXPECT_TRUE(log.contains(QStringLiteral("Retrieved server index: 1")));
}

TEST_F(DownloadRunTest, CancelDuringTheDialUpWaitSendsNoRequest) {
    struct CancellingDialer : TDownloadDialer {
        TDownloadRun* run = nullptr;
        // Cancelling from inside the dial step means the run is already cancelled before its first
        // request.
        void DialIfNeeded() override { run->Cancel(); }
        void HangUpIfNeeded() override {}
        bool DialsBeforeDownload() const override { return true; }
    } dialer;
    dialer.run = &run_;
    settings_.sendReport = true;
    Start();
    run_.SetDialer(&dialer);
    const TDownloadOutcome outcome = RunOnce();
    // Cleared before the local dialer goes out of scope, so run_ keeps no pointer to it.
    run_.SetDialer(nullptr);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(client_.Counters().requests, 0u);
    EXPECT_EQ(Fetch(QStringLiteral("/_/hits/report/qk_report.php")), QByteArray("0"));
    // Neither the report path nor the site folder on the server was hit.
    EXPECT_EQ(Fetch(QStringLiteral("/_/hits/") + ServerTree::Path(QStringLiteral("qk")).mid(1)), QByteArray("0"));
}

TEST_F(DownloadRunTest, AFailedFileFailsTheRunAndTheNextSiteStillFollows) {
    // Farm1's newest day is damaged on the server; Farm2 is whole.
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("farm1-2004-07-28-0000.qkd")),
                 TCrypt("otherkey").EncryptToProtected("damaged"));
    // With all sites selected, Farm1 fails one file and Farm2 still follows it.
    Start();
    const TDownloadOutcome outcome = RunOnce({TDownloadSelection::kAllSites, {}});
    ASSERT_EQ(outcome.sites.size(), 2u);
    EXPECT_FALSE(outcome.AllSitesDone());
    // Farm1 finished its stages, but one failed file leaves it not complete, so the run as a whole
    // fails.
    EXPECT_TRUE(outcome.sites[0].finished);
    EXPECT_EQ(outcome.sites[0].failedFiles, 1);
    EXPECT_FALSE(outcome.sites[0].Complete());
    EXPECT_TRUE(outcome.sites[0].problem.startsWith(QStringLiteral("Failed : farm1-2004-07-28-0000.qkd"))) << outcome.sites[0].problem.toStdString();
    EXPECT_TRUE(outcome.sites[1].Complete());
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("Farm2/farm2-2004-07-28-0000.qkd")), QByteArray("farm2 log"));
    EXPECT_FALSE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")));
}

}  // namespace
