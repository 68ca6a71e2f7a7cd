// faldmark-cli download against a real HTTP server process: the lines of
// the download log printed as written, the sites chosen by the command
// line, and the exit status telling whether every site finished.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>

#include "clirun.h"
#include "download/ftpbyhttp.h"
#include "download/servername.h"
#include "platform/encr.h"
#include "platform/inireg.h"
#include "serverfixture.h"

using namespace faldmark;
using dltest::ServerTree;

namespace {

// Stored in the settings and in both access records; the tests search the CLI's output and error
// text for it to show that it is never printed.
const QString kCliPassword = QStringLiteral("cli-secret-9");

// Each test gets its own temporary folder holding the registry file, a home folder, the site data
// and a server tree served by a separate HTTP server process.
class DownloadCliTest : public ::testing::Test {
protected:
    // FALDMARK_REGISTRY points at this test's registry file before any TIniReg write, so the CLI
    // run later against the same file sees these settings.
    void SetUp() override {
        dltest::App();
        setenv("FALDMARK_REGISTRY", dir_.file("registry.reg").c_str(), 1);
        QDir().mkpath(QString::fromStdString(dir_.file("home")));
        // Each site's Path is the shared data folder and its SiteID is the lower-case name,
        // matching the server folders qk/farm1 and qk/farm2; only Farm1 has Download set, so a
        // plain "download" picks Farm1 alone.
        for (const char* name : {"Farm1", "Farm2"}) {
            QDir().mkpath(Base() + QLatin1String(name));
            TIniReg reg(QStringLiteral("Sites\\") + QLatin1String(name));
            reg.WriteString(QStringLiteral("Path"), Base());
            reg.WriteString(QStringLiteral("SiteID"), QLatin1String(name).toString().toLower());
            reg.WriteBool(QStringLiteral("Download"), QLatin1String(name) == QLatin1String("Farm1"));
        }
        // Flags 2 with the site key grant DemoUser on Farm1, so the site's files, sealed with that
        // key, can be opened.
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", kCliPassword.toLatin1(), "STATUS,2," + dltest::kSiteKey}});
        // Farm2's access file knows another user only.
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm2"), {{"Someone", kCliPassword.toLatin1(), "STATUS,2," + dltest::kSiteKey}});
        // After a run these land in the Farm1 folder; the site-file test below finds site3.ini's
        // content there as site.ini.
        tree_.Add(QStringLiteral("qk/farm1/data"), QStringLiteral("farm1-2004-07-28-0000.qkd"), "farm1 log", dltest::kSiteKey);
        tree_.Add(QStringLiteral("qk/farm1/data"), QStringLiteral("site3.ini"), "[Site]\nVersion=3\nProcID=p\n", dltest::kSiteKey);
        tree_.Add(QStringLiteral("qk"), QStringLiteral("qkt.dat"), "[T]\n", "tobnaqelfrum");
        // The server starts only once the tree is filled, and the index is written after it
        // because its line needs the server's host and port.
        server_ = std::make_unique<dltest::Server>(tree_.Root());
        ASSERT_GT(server_->Port(), 0);
        tree_.Index({QStringLiteral("*** Vostrel-Tovan server-index ***"), server_->Host() + QStringLiteral(",/qk,1")});
        // Diag is set to 1 so every HTTP request goes into the download log, which
        // SelectedSitesPrintedAsLogged checks.
        dltest::WriteDownloadSettings(server_->Host(), Base(), QStringLiteral("DemoUser"), kCliPassword);
        TIniReg(QStringLiteral("Settings")).WriteInteger(QStringLiteral("Diag"), 1);
    }
    // Keeps later tests from writing to this test's registry file.
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }
    // The server again, with other rules; the settings follow its port.
    void Restart(QStringList extra = {}) {
        // The old server process is stopped before the new one starts.
        server_.reset();
        server_ = std::make_unique<dltest::Server>(tree_.Root(), extra);
        ASSERT_GT(server_->Port(), 0);
        tree_.Index({QStringLiteral("*** Vostrel-Tovan server-index ***"), server_->Host() + QStringLiteral(",/qk,1")});
        dltest::WriteServerSettings(server_->Host());
        // Without this, the next run could use the local copy of the index, which still names the
        // old server's port.
        QFile::remove(Base() + QStringLiteral("tovan.dat"));
    }
    // faldmark-cli download started in the background, as cron starts it.
    void StartInBackground(QProcess& cli) {
        // The child gets the test's registry file and home folder; the XDG variables are removed
        // so its per-user folders resolve under that home rather than the user running the tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FALDMARK_REGISTRY"), QString::fromStdString(dir_.file("registry.reg")));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(dir_.file("home")));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) env.remove(QLatin1String(name));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FALDMARK_CLI), {QStringLiteral("download")});
        ASSERT_TRUE(cli.waitForStarted(10000));
    }
    // Waits until the download log holds text (at most a minute: a loaded
    // machine starts a program slowly).
    bool WaitForLog(const QString& text) {
        // 1200 polls 50 ms apart give the minute: 1200 × 50 ms = 60 s.
        for (int i = 0; i < 1200; ++i) {
            if (LogText().contains(text)) return true;
            QThread::msleep(50);
        }
        return false;
    }
    // The logging folder, and through each site's Path also the parent of the site folders.
    QString Base() const { return QString::fromStdString(dir_.path()) + QStringLiteral("data/"); }
    // Before the log exists the open fails and readAll yields an empty string, so WaitForLog
    // simply keeps polling.
    QString LogText() const {
        QFile f(Base() + QStringLiteral("qkdownload.txt"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Declared before tree_ because tree_'s initializer uses dir_.path(); members are built in
    // declaration order.
    TempDir dir_;
    ServerTree tree_{QString::fromStdString(dir_.path()) + QStringLiteral("srv")};
    // Declared last, so it is destroyed first and the server stops before the tree and the folder
    // go.
    std::unique_ptr<dltest::Server> server_;
};

// Equal standard output and log text show that each log line is printed exactly as it is written.
TEST_F(DownloadCliTest, SelectedSitesPrintedAsLogged) {
    const CliRun r = Cli(dir_, "download", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QString::fromStdString(r.out), LogText());
    EXPECT_TRUE(LogText().contains(QStringLiteral("Downloaded : farm1-2004-07-28-0000.qkd")));
    EXPECT_TRUE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")));
    EXPECT_TRUE(QFile::exists(Base() + QStringLiteral("Farm1/site.ini")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Farm2")));
    // Diag is on: every request is logged, the password never.
    EXPECT_TRUE(LogText().contains(QStringLiteral("Get (200, 0)")));
    // Neither the password nor the site key appears in output or error text, even with every
    // request logged.
    EXPECT_EQ(r.out.find(kCliPassword.toStdString()), std::string::npos);
    EXPECT_EQ(r.err.find(kCliPassword.toStdString()), std::string::npos);
    EXPECT_EQ(r.out.find(dltest::kSiteKey.toStdString()), std::string::npos);

    // Again: nothing new, still done; forced, the site files come again.
    EXPECT_EQ(Cli(dir_, "download", true).status, 0);
    // No "Downloaded : " at all after the second run shows that each run writes the log afresh
    // instead of appending to the last run's lines.
    EXPECT_FALSE(LogText().contains(QStringLiteral("Downloaded : ")));
    // Forcing the site files fetches site3.ini even though nothing on the server changed.
    EXPECT_EQ(Cli(dir_, "download --force-site-files", true).status, 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Downloaded : site3.ini")));
}

TEST_F(DownloadCliTest, ASiteThatDoesNotFinishFailsTheRun) {
    struct Case {
        const char* args;
        int status;
        const char* err;
    };
    // Farm2 fails at stage 1 because its access file knows only another user; "farm1" still finds
    // Farm1, so site names on the command line match regardless of case; the usage error for two
    // selections exits 2 instead of 1.
    for (const Case& c : {Case{"download Farm2", 1, "site Farm2 did not finish (stage 1): Error :  Farm2 - No user match"},
                          Case{"download --all", 1, "site Farm2 did not finish"},
                          Case{"download farm1", 0, ""},
                          Case{"download Farm9", 1, "no registered site Farm9"},
                          Case{"download --all --listed", 2, "one of --all, --listed"}}) {
        // The empty expected error for farm1 matches any text, so only the status is checked
        // there.
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(dir_, c.args, true);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // --listed takes adl.dat's names.
    QFile adl(Base() + QStringLiteral("adl.dat"));
    // The list names the site in lower case, and --listed still runs Farm2 and never Farm1.
    adl.open(QIODevice::WriteOnly);
    adl.write("farm2\n");
    adl.close();
    const CliRun r = Cli(dir_, "download --listed", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("site Farm2 did not finish"), std::string::npos) << r.err;
    EXPECT_TRUE(LogText().contains(QStringLiteral("Connecting to Farm2...")));
    EXPECT_FALSE(LogText().contains(QStringLiteral("Connecting to Farm1...")));
}

TEST_F(DownloadCliTest, AFailedFileIsSummedUpAndFailsTheExitStatus) {
    // The day file is stored under its server name and sealed with another key, so it downloads
    // but does not decrypt.
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("farm1-2004-07-28-0000.qkd")),
                 TCrypt("otherkey").EncryptToProtected("sealed under another key"));
    CliRun r = Cli(dir_, "download", true);
    EXPECT_EQ(r.status, 1) << r.err;
    // One line per site: what arrived, what failed, and why.
    EXPECT_NE(r.err.find("site Farm1: 2 fetched, 1 failed (fetched again by the next run): Failed : "
                         "farm1-2004-07-28-0000.qkd"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("does not decrypt soundly"), std::string::npos) << r.err;
    // A file that fails is not left in the site folder, so the next run fetches it again.
    EXPECT_FALSE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")));

    // The server mended, the next run fetches the day and says all is well.
    tree_.Add(QStringLiteral("qk/farm1/data"), QStringLiteral("farm1-2004-07-28-0000.qkd"), "farm1 log", dltest::kSiteKey);
    // Once the server holds the good file, the run fetches only the missing day and exits 0.
    r = Cli(dir_, "download", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("site Farm1: 1 fetched, none failed"), std::string::npos) << r.err;
    EXPECT_TRUE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")));

    // A server that cannot be reached fails the run too, after it did all it could.
    server_.reset();
    // With the server gone, fetching the access file is the first thing that fails, so the site
    // stops at stage 1.
    r = Cli(dir_, "download", true);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("site Farm1 did not finish (stage 1): Error :  Farm1 - Access File Retrieval Error"),
              std::string::npos)
        << r.err;
}

// The second run starts while the first is held inside its .qkd download; the hold is released
// only after the second run has ended.
TEST_F(DownloadCliTest, TwoRunsAtOnceNeverSpliceTheLog) {
    // The log file is held back until the second run has had its answer, so
    // that the first run is under way however slowly the machine runs.
    Restart({QStringLiteral("--hold"), LocalToServerName(QStringLiteral(".qkd"))});
    QProcess first;
    StartInBackground(first);
    ASSERT_TRUE(WaitForLog(QStringLiteral("Downloading : farm1-2004-07-28-0000.qkd")));
    const CliRun second = Cli(dir_, "download", true);
    // A plain client fetches the server's /_/release path to end the hold on .qkd answers.
    TFtpByHttp probe;
    probe.SetHost(server_->Host());
    probe.Fetch(QStringLiteral("/_/release"));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("A download is already running"), std::string::npos) << second.err;
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    // The first run's log whole, once, in order.
    const QString log = LogText();
    // Only one "Initiating Download" shows that the refused second run wrote nothing into the
    // first run's log.
    EXPECT_EQ(log.count(QStringLiteral("Initiating Download")), 1) << log.toStdString();
    EXPECT_LT(log.indexOf(QStringLiteral("Downloading : farm1-2004-07-28-0000.qkd")),
              log.indexOf(QStringLiteral("Downloaded : farm1-2004-07-28-0000.qkd")));
    EXPECT_TRUE(QFile::exists(Base() + QStringLiteral("Farm1/farm1-2004-07-28-0000.qkd")));
}

// The folder starts with version 2 of site.ini and p.ste plus a qkuser.ini, while the server
// offers version 3 of both.
TEST_F(DownloadCliTest, AKilledSiteFileUpdateLeavesTheOldFilesAndIsCompletedNext) {
    tree_.Add(QStringLiteral("qk/farm1/data"), QStringLiteral("p.ste"), "site file 3", dltest::kSiteKey);
    const QString folder = Base() + QStringLiteral("Farm1/");
    for (const auto& [name, content] : std::vector<std::pair<QString, QByteArray>>{
             {QStringLiteral("site.ini"), "[Site]\nVersion=2\nProcID=p\n"}, {QStringLiteral("qkuser.ini"), "[User]\nx=1\n"},
             {QStringLiteral("p.ste"), "site file 2"}}) {
        QFile f(folder + name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    // Killed while the .ste file is on its way (held back by the server).
    Restart({QStringLiteral("--hold"), LocalToServerName(QStringLiteral(".ste"))});
    QProcess killed;
    StartInBackground(killed);
    ASSERT_TRUE(WaitForLog(QStringLiteral("Downloading : p.ste")));
    // SIGKILL gives the program no chance to clean up, so the old files surviving intact shows the
    // update is not applied one file at a time.
    killed.kill();  // SIGKILL
    killed.waitForFinished(5000);
    // A missing file reads as an empty array, so a vanished file fails the comparisons below.
    auto read = [&](const QString& name) {
        QFile f(folder + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    EXPECT_EQ(read(QStringLiteral("site.ini")), QByteArray("[Site]\nVersion=2\nProcID=p\n"));
    EXPECT_EQ(read(QStringLiteral("p.ste")), QByteArray("site file 2"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("qkuser.ini")));

    // The hold-free server lets the next run complete the update: both files at version 3,
    // qkuser.ini removed, and no temporary file left over.
    Restart();
    const CliRun r = Cli(dir_, "download", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(QStringLiteral("site.ini")), QByteArray("[Site]\nVersion=3\nProcID=p\n"));
    EXPECT_EQ(read(QStringLiteral("p.ste")), QByteArray("site file 3"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qkuser.ini")));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DownloadCliTest, DecryptWarnsOfUnsoundPadding) {
    const QString sealed = QString::fromStdString(dir_.file("sealed.dat"));
    // The file is sealed with the site key; the first case expects no padding warning, the second
    // expects one.
    TCrypt(dltest::kSiteKey).EncryptFile("the plain content", sealed);
    struct Case {
        const char* password;
        bool warned;
    };
    for (const Case& c : {Case{"sitekey1", false}, Case{"another", true}}) {
        SCOPED_TRACE(c.password);
        const CliRun r = Cli(dir_, std::string("decrypt --password ") + c.password + " '" + sealed.toStdString() + "' '" +
                                       dir_.file("plain.txt") + "'");
        // Both cases exit 0, so a wrong password still yields output and only a warning on the
        // error stream.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("padding of") != std::string::npos, c.warned) << r.err;
    }
}

}  // namespace
