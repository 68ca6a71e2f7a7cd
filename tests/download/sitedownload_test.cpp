// One site's download steps against a real HTTP server process serving a
// server tree: access, new log files oldest first, site versions, the data
// folders' bookkeeping, and files replaced only when whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>

#include "download/ftpbyhttp.h"
#include "download/sitedownload.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "serverfixture.h"
#include "testfiles.h"

using namespace faldmark;
using dltest::ServerTree;

namespace {

// Collects every message the download steps report into `lines`, so a test can search the run's
// log afterwards; RunCancelled is always false, so no run here ends by cancellation.
class RecordingReporter : public TDownloadReporter {
public:
    // Mode 0 keeps only the site text and mode 1 only the status text; any other mode records
    // nothing, so such messages never reach With().
    void LogMessage(const QString& siteText, const QString& statusText, int mode) override {
        if (mode == 0) lines << siteText;
        if (mode == 1) lines << statusText;
    }
    void LogLine(const QString& line) override { lines << line; }
    bool RunCancelled() const override { return false; }
    QStringList lines;
    // The lines holding text.
    QStringList With(const QString& text) const { return lines.filter(text); }
};


// Each test gets its own temporary folder holding the registry file, the data base folder with
// Farm1 in it, and a server tree whose qk/farm1 access file admits DemoUser and whose qk folder
// holds the shared templates file. Tests add files to the tree, call StartServer, then Download,
// and check the files, the registry and the reporter's lines.
class SiteDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called again although appReady_ has already called it, so the application object surely
        // exists before anything below uses Qt.
        dltest::App();
        // Points the registry at a file inside this test's own folder, so the values written here
        // and by the steps stay with this test; the 1 overwrites any value taken from the
        // environment, and TearDown removes it again.
        setenv("FALDMARK_REGISTRY", dir_.file("registry.reg").c_str(), 1);
        // The site folder must exist before a run; the registry's Path holds the base folder, and
        // the site's files are then found under Folder(), the base plus the site name.
        QDir().mkpath(Base() + QStringLiteral("Farm1"));
        TIniReg reg(QStringLiteral("Sites\\Farm1"));
        reg.WriteString(QStringLiteral("Path"), Base());
        // The third field ends with the site key that AddData seals data files with;
        // AccessFailuresEndTheSite shows that status 4 in its place gives "no read permission",
        // while status 2 lets the run go on.
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", "wabeskint", "STATUS,2," + dltest::kSiteKey}});
        // Sealed with the same password as context.filePassword;
        // HighestSiteVersionFetchedOnlyWhenItDiffers checks that it arrives whole as Base() plus
        // qkt.dat.
        tree_.Add(QStringLiteral("qk"), QStringLiteral("qkt.dat"), "[Templates]\nshared=1\n", "tobnaqelfrum");
    }
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }

    // dir_.path() is joined here without a separator.
    QString Base() const { return QString::fromStdString(dir_.path()) + QStringLiteral("data/"); }
    QString Folder() const { return Base() + QStringLiteral("Farm1/"); }
    // Seals the plain bytes with the site key into the server's data folder; the date is the one
    // the listing gives, and DataFoldersMirroredWithTheirBookkeeping shows a second form,
    // "02/08/2004 11:00", read as 2 August.
    void AddData(const QString& name, const QByteArray& plain, const QString& date = QStringLiteral("27-Jul-2004 09:30")) {
        tree_.Add(QStringLiteral("qk/farm1/data"), name, plain, dltest::kSiteKey, date);
    }

    // Runs the site's steps on a freshly read site.
    bool Download(std::unique_ptr<TRegSite>& site, int siteVersion = -2) {
        // A fresh TRegSite on each call reads back whatever an earlier run stored in the registry
        // (LastQKDDownload, the failed logs, the site version), as a real later run would. The
        // caller's pointer is replaced, so the test can still inspect the site after the run.
        site = std::make_unique<TRegSite>(QStringLiteral("Farm1"), QString());
        // -2 keeps the version read from the registry; -1 forces the site files to be fetched
        // again, as the last part of HighestSiteVersionFetchedOnlyWhenItDiffers checks.
        if (siteVersion != -2) site->SetSiteVersion(siteVersion);
        TSiteDownloadContext context;
        context.client = &client_;
        context.reporter = &reporter_;
        context.serverFolder = QStringLiteral("/qk/");
        context.userName = QStringLiteral("DemoUser");
        context.userPassword = QStringLiteral("wabeskint");
        context.filePassword = "tobnaqelfrum";
        context.sharedTemplatesPath = Base() + QStringLiteral("qkt.dat");
        // Reads server_, so StartServer must come before Download in every test.
        client_.SetHost(server_->Host());
        client_.SetRetries(1);
        // Kept in the fixture so a test can ask Finished, FailedFiles, Problem, CheckAccess or
        // FetchFile after the run; each Download replaces it.
        steps_ = std::make_unique<TSiteDownload>(*site, context);
        return steps_->DownloadSite();
    }
    // An ASSERT inside this helper returns only from the helper, so the calling test itself
    // continues after a failed port check.
    void StartServer(QStringList extra = {}) {
        server_ = std::make_unique<dltest::Server>(tree_.Root(), extra);
        ASSERT_GT(server_->Port(), 0);
    }

    // Before the client: a network manager wants the application first.
    const bool appReady_ = (dltest::App(), true);
    TempDir dir_;
    // Uses dir_, which is declared above it and so is already made.
    ServerTree tree_{QString::fromStdString(dir_.path()) + QStringLiteral("srv")};
    std::unique_ptr<dltest::Server> server_;
    TFtpByHttp client_;
    RecordingReporter reporter_;
    std::unique_ptr<TSiteDownload> steps_;
};

// The stamp says 26 July is done: the log of 26-0000 is not after it, while 27-1200 and 28-0000
// are, so exactly 2 logs are fetched, in date order although the listing gives 28 first, and the
// stamp moves to 28 July, the date of the newest.
TEST_F(SiteDownloadTest, NewLogFilesOldestFirstAndLastStampGrows) {
    // Listed out of order; the one of 26 July was fetched by an earlier run.
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    AddData(QStringLiteral("farm1-2004-07-26-0000.qkd"), "day 26");
    AddData(QStringLiteral("farm1-2004-07-27-1200.qkd"), "day 27");
    // Stores midnight of 26 July; the log named for 26-0000 falls on that same instant and so is
    // not new.
    TIniReg(QStringLiteral("Sites\\Farm1")).WriteDateTime(QStringLiteral("LastQKDDownload"), ToDateTime(QDate(2004, 7, 26)));
    StartServer();
    std::unique_ptr<TRegSite> site;
    EXPECT_TRUE(Download(site));
    EXPECT_TRUE(steps_->Finished());
    // A run that gets through every step ends in the updating stage.
    EXPECT_EQ(site->DownloadStage, TSiteDownload::kStageUpdating);
    EXPECT_EQ(site->LogFilesFetched, 2u);
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("farm1-2004-07-26-0000.qkd")));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-27-1200.qkd")), QByteArray("day 27"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")), QByteArray("day 28"));
    // The order of the "Downloaded" lines shows the order of fetching.
    const QStringList fetched = reporter_.With(QStringLiteral("Downloaded : "));
    ASSERT_EQ(fetched.size(), 2);
    EXPECT_TRUE(fetched[0].endsWith(QStringLiteral("farm1-2004-07-27-1200.qkd")));
    EXPECT_TRUE(fetched[1].endsWith(QStringLiteral("farm1-2004-07-28-0000.qkd")));
    EXPECT_DOUBLE_EQ(TIniReg(QStringLiteral("Sites\\Farm1")).ReadDateTime(QStringLiteral("LastQKDDownload"), 0),
                     ToDateTime(QDate(2004, 7, 28)));
    EXPECT_EQ(reporter_.With(QStringLiteral("Farm1 : Checking for new data...")).size(), 1);
    EXPECT_EQ(DownloadSummary(*site), QStringLiteral("Farm1,4,2,2"));
}

// A log that fails is remembered by name in the registry, so the next run fetches it although its
// date is older than the stamp.
TEST_F(SiteDownloadTest, AFailedLogFileIsFetchedByTheNextRun) {
    AddData(QStringLiteral("farm1-2004-07-27-0000.qkd"), "day 27");
    // Stored under the server's form of the name and then deleted from disk, so the listing still
    // names it while fetching it gets 404.
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("farm1-2004-07-28-0000.qkd")), "x");
    QFile::remove(tree_.Root() + ServerTree::Path(QStringLiteral("qk/farm1/data")) +
                  LocalToServerName(QStringLiteral("farm1-2004-07-28-0000.qkd")));  // listed, then gone: 404
    AddData(QStringLiteral("farm1-2004-07-29-0000.qkd"), "day 29");
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    EXPECT_EQ(reporter_.With(QStringLiteral("Failed : farm1-2004-07-28-0000.qkd")).size(), 1);
    // 27 and 29 both arrive, so one failed log does not stop the later ones; the stamp still
    // reaches 29 July.
    EXPECT_EQ(site->LogFilesFetched, 2u);
    EXPECT_EQ(steps_->FailedFiles(), 1);
    EXPECT_TRUE(steps_->Problem().contains(QStringLiteral("farm1-2004-07-28-0000.qkd"))) << steps_->Problem().toStdString();
    EXPECT_TRUE(steps_->Problem().contains(QStringLiteral("404"))) << steps_->Problem().toStdString();
    EXPECT_TRUE(steps_->Finished());
    const TIniReg reg(QStringLiteral("Sites\\Farm1"));
    // The failed-logs value holds exactly the one name that failed.
    EXPECT_EQ(reg.ReadString(QLatin1String(TSiteDownload::kFailedLogsValue), QString()),
              QStringLiteral("farm1-2004-07-28-0000.qkd"));

    // The server is mended: the next run fetches the missing day, and only it.
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    reporter_.lines.clear();
    // The stamp is already 29 July, so only the failed-logs entry brings back the log of 28;
    // exactly one download, after which the value is emptied and the stamp stays at 29.
    Download(site);
    EXPECT_EQ(reporter_.With(QStringLiteral("Downloading : ")).size(), 1) << reporter_.lines.join(u'\n').toStdString();
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")), QByteArray("day 28"));
    EXPECT_EQ(steps_->FailedFiles(), 0);
    EXPECT_TRUE(TIniReg(QStringLiteral("Sites\\Farm1")).ReadString(QLatin1String(TSiteDownload::kFailedLogsValue), QString()).isEmpty());
    EXPECT_DOUBLE_EQ(site->LastQKDDownload, ToDateTime(QDate(2004, 7, 29)));
    reporter_.lines.clear();
    // A third run finds nothing new and nothing failed, so nothing is downloaded.
    Download(site);
    EXPECT_TRUE(reporter_.With(QStringLiteral("Downloading : ")).isEmpty());
}

// Each case stores a bad log and a bad site5.ini on the server, beside a sound p1.ste; the local
// log, site.ini, p1.ste and qkuser.ini must all stay as they were, and the version and the stamp
// must stay put.
TEST_F(SiteDownloadTest, DamagedFilesNeverReplaceTheLocalOnes) {
    // Files as a damaged server or a bad line delivers them.
    struct Case {
        const char* what;
        std::function<QByteArray(const QByteArray&)> stored;
    };
    const std::vector<Case> cases = {
        {"sealed under another key", [](const QByteArray& plain) { return TCrypt("otherkey").EncryptToProtected(plain); }},
        {"last block damaged",
         [](const QByteArray& plain) {
             // Zeroes the 8 bytes that end 4 bytes before the end of the sealed file.
             QByteArray sealed = TCrypt(dltest::kSiteKey).EncryptToProtected(plain);
             for (qsizetype i = sealed.size() - 12; i < sealed.size() - 4; ++i) sealed[i] = 0;
             return sealed;
         }},
        {"an error page served with 200",
         [](const QByteArray&) {
             // The 54-byte page is padded with 6 spaces to 60, since 60 − 4 = 56 divides by 8; all
             // three cases are expected to fail as a crypt error.
             QByteArray page = "<html><body><h1>Service unavailable</h1></body></html>";
             while ((page.size() - 4) % 8 != 0) page += ' ';
             return page;
         }},
    };
    StartServer();
    // The same state is rebuilt for each case, so no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString log = QStringLiteral("farm1-2004-07-28-0000.qkd");
        tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(log), c.stored("day 28, whole"));
        tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("site5.ini")),
                     c.stored("[Site]\nVersion=5\n"));
        // p1.ste is sound, yet it must not replace the local copy, because site5.ini of the same
        // version failed.
        AddData(QStringLiteral("p1.ste"), "site file 5");
        for (const auto& [name, content] : std::vector<std::pair<QString, QByteArray>>{
                 {log, "the old day 28"}, {QStringLiteral("site.ini"), "[Site]\nVersion=3\n"},
                 {QStringLiteral("qkuser.ini"), "[User]\nx=1\n"}, {QStringLiteral("p1.ste"), "site file 3"}}) {
            QFile f(Folder() + name);
            // Truncate, so the bytes left by the previous case are replaced entirely.
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(content);
        }
        TIniReg reg(QStringLiteral("Sites\\Farm1"));
        reg.WriteDateTime(QStringLiteral("LastQKDDownload"), ToDateTime(QDate(2004, 7, 27)));
        // Empties the failed-logs value, so the log that failed in the previous case does not
        // count as a retry in this one.
        reg.WriteString(QLatin1String(TSiteDownload::kFailedLogsValue), QString());
        reporter_.lines.clear();
        std::unique_ptr<TRegSite> site;
        EXPECT_TRUE(Download(site));
        EXPECT_TRUE(steps_->Finished());
        EXPECT_EQ(ReadAll(Folder() + log), QByteArray("the old day 28"));
        EXPECT_EQ(ReadAll(Folder() + QStringLiteral("site.ini")), QByteArray("[Site]\nVersion=3\n"));
        EXPECT_EQ(ReadAll(Folder() + QStringLiteral("p1.ste")), QByteArray("site file 3"));
        EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("qkuser.ini")));
        EXPECT_EQ(site->SiteVersion, 3);
        EXPECT_DOUBLE_EQ(TIniReg(QStringLiteral("Sites\\Farm1")).ReadDateTime(QStringLiteral("LastQKDDownload"), 0),
                         ToDateTime(QDate(2004, 7, 27)));
        // Two failures, the log and site5.ini; p1.ste counts as neither failed nor downloaded.
        EXPECT_EQ(steps_->FailedFiles(), 2);
        // Logged by the local name, the server's beside it, and why.
        const QStringList failed = reporter_.With(QStringLiteral("Failed : ") + log + QStringLiteral(" (") +
                                                  LocalToServerName(log) + QStringLiteral(") - Crypt error"));
        EXPECT_EQ(failed.size(), 1) << reporter_.lines.join(u'\n').toStdString();
        EXPECT_EQ(reporter_.With(QStringLiteral("Failed : site5.ini")).size(), 1);
        EXPECT_TRUE(reporter_.With(QStringLiteral("Downloaded : ")).isEmpty());
    }
}

// Version 4 lists b.ste, which then 404s; none of the version's files replace the local ones until
// every one of them arrives, and qkuser.ini goes only when they do.
TEST_F(SiteDownloadTest, SiteFilesCountOnlyWhenEveryOneArrived) {
    AddData(QStringLiteral("site4.ini"), "[Site]\nVersion=4\n");
    AddData(QStringLiteral("a.ste"), "a 4");
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("b.ste")), "x");
    // The same trick as before: listed, but deleted from disk.
    QFile::remove(tree_.Root() + ServerTree::Path(QStringLiteral("qk/farm1/data")) + LocalToServerName(QStringLiteral("b.ste")));
    for (const auto& [name, content] : std::vector<std::pair<QString, QByteArray>>{
             {QStringLiteral("site.ini"), "[Site]\nVersion=3\n"}, {QStringLiteral("qkuser.ini"), "[User]\nx=1\n"},
             {QStringLiteral("a.ste"), "a 3"}}) {
        QFile f(Folder() + name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    EXPECT_EQ(site->SiteVersion, 3);
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("site.ini")), QByteArray("[Site]\nVersion=3\n"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("a.ste")), QByteArray("a 3"));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("qkuser.ini")));
    EXPECT_EQ(reporter_.With(QStringLiteral("Failed : b.ste")).size(), 1);

    // With b.ste on the server the next run completes the update.
    AddData(QStringLiteral("b.ste"), "b 4");
    // The site is read again with version 3, which still differs from 4, so the whole set is
    // fetched again and this time every file arrives.
    Download(site);
    EXPECT_EQ(site->SiteVersion, 4);
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("site.ini")), QByteArray("[Site]\nVersion=4\n"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("a.ste")), QByteArray("a 4"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("b.ste")), QByteArray("b 4"));
    // qkuser.ini is removed only once the update completes.
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("qkuser.ini")));
    EXPECT_EQ(steps_->FailedFiles(), 0);
}

// A local file whose name differs from the server's only in letter case is overwritten under its
// local spelling, and no second file with the server's spelling appears, in each of the three
// folders.
TEST_F(SiteDownloadTest, ServerNamesReplaceLocalFilesWhateverTheirCase) {
    struct Case {
        const char* folder;  // below the site folder
        const char* local;   // as the Windows machine spelled it
        const char* server;  // the local name the server's listing gives
    };
    const Case cases[] = {
        {"batches/", "H145302.bch", "h145302.bch"},
        {"csvdata/", "Weights-2026-10.csv", "weights-2026-10.csv"},
        {"", "Farm1-2004-07-28-0000.QKD", "farm1-2004-07-28-0000.qkd"},
    };
    for (const Case& c : cases) {
        // Batches land in batches/, CSV files in csvdata/ and logs in the site folder itself, as
        // the cases and the later tests show.
        QDir().mkpath(Folder() + QLatin1String(c.folder));
        QFile f(Folder() + QLatin1String(c.folder) + QLatin1String(c.local));
        f.open(QIODevice::WriteOnly);
        f.write("old");
        // "new " plus the server name makes each case's expected content unique.
        AddData(QLatin1String(c.server), QByteArray("new ") + c.server);
    }
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        const QString folder = Folder() + QLatin1String(c.folder);
        QStringList same;
        // Hidden files are listed too; a second file with the server's spelling would add a second
        // entry here and fail the equality check.
        for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (entry.compare(QLatin1String(c.local), Qt::CaseInsensitive) == 0) same << entry;
        EXPECT_EQ(same, QStringList{QLatin1String(c.local)});
        EXPECT_EQ(ReadAll(folder + QLatin1String(c.local)), QByteArray("new ") + c.server);
    }
}

// Symbolic links planted where files land point outside the data folder; after the run the targets
// are untouched, and each planted path is a regular file holding the downloaded content.
TEST_F(SiteDownloadTest, NeverWritesThroughALink) {
    const QString outside = Base() + QStringLiteral("../outside/");
    QDir().mkpath(outside);
    struct Case {
        const char* planted;  // below the site folder
        const char* target;   // relative link target
        const char* victim;
    };
    const Case cases[] = {
        {"farm1-2004-07-28-0000.qkd", "../../outside/victim.qkd", "victim.qkd"},
        {"csvdata/feed.csv", "../../../outside/victim.csv", "victim.csv"},
    };
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    AddData(QStringLiteral("feed.csv"), "date,feed\n");
    QDir().mkpath(Folder() + QStringLiteral("csvdata"));
    for (const Case& c : cases) {
        QFile v(outside + QLatin1String(c.victim));
        v.open(QIODevice::WriteOnly);
        v.write("the victim");
        v.close();
        // QFile::link stores the target as given, so the link stays relative.
        ASSERT_TRUE(QFile::link(QLatin1String(c.target), Folder() + QLatin1String(c.planted)));
    }
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        EXPECT_EQ(ReadAll(outside + QLatin1String(c.victim)), QByteArray("the victim"));
        const QFileInfo placed(Folder() + QLatin1String(c.planted));
        EXPECT_FALSE(placed.isSymLink());
        EXPECT_TRUE(placed.isFile());
    }
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")), QByteArray("day 28"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("csvdata/feed.csv")), QByteArray("date,feed\n"));
}

// Files named like a writer's temporary (a name plus ".tmp-" and six characters) that are an hour
// old are removed from the site folder and the data folders; a fresh one and an old file of
// another name are kept.
TEST_F(SiteDownloadTest, TemporaryFilesOfAKilledWriterAreRemoved) {
    struct Case {
        const char* path;  // below the site folder
        bool old;          // left long ago
        bool removed;
    };
    const Case cases[] = {
        {"csvdata/feed.csv.tmp-Ab12Cd", true, true},
        {"mdldata/m.mdl.tmp-Xy34Zw", true, true},
        {"batches/b.bch.tmp-Qq11Ww", true, true},
        {"farm1-2004-07-28-0000.qkd.tmp-aB3dE5", true, true},
        {"csvdata/now.csv.tmp-Zz99Yy", false, false},  // a live writer's
        {"csvdata/notes.tmp-file", true, false},         // not a temporary file
    };
    for (const Case& c : cases) {
        const QString path = Folder() + QLatin1String(c.path);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("half");
        f.flush();
        // setFileTime needs the file to be open, which it still is here; cases not marked old keep
        // the current time.
        if (c.old) f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QFile::exists(Folder() + QLatin1String(c.path)), !c.removed);
    }
}

// Each bad entry fails or is skipped on its own while the good files beside it still arrive: 3
// skipped plus 3 failed make the 6 counted.
TEST_F(SiteDownloadTest, OneBadEntryNeverStopsTheSite) {
    // 304 characters is more than the 255 bytes a name may have on common Linux file systems,
    // hence "File name too long".
    const QString longName = QString(300, u'a') + QStringLiteral(".csv");
    AddData(longName, "too long a name");
    // In an INI file "=" splits a key from its value, "[" opens a section and ";" opens a comment,
    // so none of these names can be a key in qkfiles.dat.
    for (const char* name : {"x=y.csv", "[Remote CSV Files].csv", ";c.csv"}) AddData(QLatin1String(name), "bad key");
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("farm1-2004-07-27-0000.qkd")),
                 TCrypt("otherkey").EncryptToProtected("day 27"));
    // 2,100,000 plain bytes, stored as they are; the run is expected to refuse the file as too
    // large.
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("huge.bch")), QByteArray(2100000, 'h'));
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    AddData(QStringLiteral("feed.csv"), "date,feed\n");
    AddData(QStringLiteral("b1.bch"), "batch");
    StartServer();
    std::unique_ptr<TRegSite> site;
    EXPECT_TRUE(Download(site));
    EXPECT_TRUE(steps_->Finished());
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")), QByteArray("day 28"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("csvdata/feed.csv")), QByteArray("date,feed\n"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("batches/b1.bch")), QByteArray("batch"));
    EXPECT_EQ(steps_->FailedFiles(), 6);
    const QString log = reporter_.lines.join(u'\n');
    struct Logged {
        const char* start;
        QString name;
        const char* reason;
    };
    for (const Logged& l : {Logged{"Failed : ", longName, "File name too long"},
                            Logged{"Skipped : ", QStringLiteral("x=y.csv"), "cannot be kept in qkfiles.dat"},
                            Logged{"Skipped : ", QStringLiteral("[Remote CSV Files].csv"), "cannot be kept in qkfiles.dat"},
                            Logged{"Skipped : ", QStringLiteral(";c.csv"), "cannot be kept in qkfiles.dat"},
                            Logged{"Failed : ", QStringLiteral("farm1-2004-07-27-0000.qkd"), "not sound"},
                            Logged{"Failed : ", QStringLiteral("huge.bch"), "larger than"}}) {
        SCOPED_TRACE(l.name.left(40).toStdString());
        const QStringList lines = reporter_.With(QLatin1String(l.start) + l.name);
        ASSERT_EQ(lines.size(), 1) << log.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(l.reason))) << lines[0].toStdString();
    }
    // Only the files that arrived are kept in the bookkeeping.
    TIniFile books(Folder() + QStringLiteral("qkfiles.dat"));
    EXPECT_EQ(books.ReadSection(QStringLiteral("Remote CSV Files")), QStringList{QStringLiteral("feed.csv")});
    EXPECT_EQ(books.ReadSection(QStringLiteral("Remote BCH Files")), QStringList{QStringLiteral("b1.bch")});
}

// Runs only where mount is allowed; otherwise the test is skipped.
TEST_F(SiteDownloadTest, AFullDiskSaysSo) {
    // A site folder on a 64 KB file system (needs the right to mount).
    const QString folder = Folder();
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Its destructor unmounts at the end of the test, also when an ASSERT ends it early; -l
    // detaches the file system even if it is still busy.
    struct Unmount {
        QString folder;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder}); }
    } unmount{folder};
    // 200,000 bytes cannot fit in 64 KB, 65,536 bytes, while the small log of 29 does; the failed
    // log leaves no partial file and is kept in the failed-logs value.
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), QByteArray(200000, 'd'));
    AddData(QStringLiteral("farm1-2004-07-29-0000.qkd"), "day 29");
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    const QStringList failed = reporter_.With(QStringLiteral("Failed : farm1-2004-07-28-0000.qkd"));
    ASSERT_EQ(failed.size(), 1) << reporter_.lines.join(u'\n').toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("No space left on device"))) << failed[0].toStdString();
    EXPECT_TRUE(steps_->Problem().contains(QStringLiteral("No space left on device")));
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-29-0000.qkd")), QByteArray("day 29"));
    EXPECT_TRUE(TIniReg(QStringLiteral("Sites\\Farm1")).ReadString(QLatin1String(TSiteDownload::kFailedLogsValue), QString())
                    .contains(QStringLiteral("farm1-2004-07-28-0000.qkd")));
}

// Versions compare as numbers, not as names; after an update qkuser.ini is gone and the shared
// templates have arrived.
TEST_F(SiteDownloadTest, HighestSiteVersionFetchedOnlyWhenItDiffers) {
    // 10 is above 2 as a number, though "site10" sorts before "site2".
    AddData(QStringLiteral("site2.ini"), "[Site]\nVersion=2\nProcID=old\n");
    AddData(QStringLiteral("site10.ini"), "[Site]\nVersion=10\nProcID=p1\n");
    AddData(QStringLiteral("p1.ste"), "site file");
    StartServer();
    QFile userIni(Folder() + QStringLiteral("qkuser.ini"));
    userIni.open(QIODevice::WriteOnly);
    userIni.write("[x]\n");
    userIni.close();

    std::unique_ptr<TRegSite> site;
    // Version 10 and its site file arrive in one run.
    Download(site);
    EXPECT_EQ(site->SiteVersion, 10);
    EXPECT_TRUE(ReadAll(Folder() + QStringLiteral("site.ini")).contains("Version=10"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("p1.ste")), QByteArray("site file"));
    EXPECT_TRUE(site->SiteFilesPresent);
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("qkuser.ini")));
    EXPECT_TRUE(steps_->SharedTemplatesFetched());
    EXPECT_EQ(ReadAll(Base() + QStringLiteral("qkt.dat")), QByteArray("[Templates]\nshared=1\n"));

    // The site now has version 10: nothing of it is fetched again.
    reporter_.lines.clear();
    // The site now holds version 10, the highest on the server, so neither site10.ini nor the site
    // files are mentioned.
    Download(site);
    EXPECT_EQ(site->SiteVersion, 10);
    EXPECT_TRUE(reporter_.With(QStringLiteral("site10.ini")).isEmpty());
    EXPECT_TRUE(reporter_.With(QStringLiteral("Site files (1)")).isEmpty());
    // Forced (version -1), they are fetched again.
    reporter_.lines.clear();
    Download(site, -1);
    EXPECT_EQ(reporter_.With(QStringLiteral("Downloaded : site10.ini")).size(), 1);
}

// Each data file lands in its own folder, and qkfiles.dat records it under the section of its kind
// with the listing's date; a later run fetches only the files whose date changed.
TEST_F(SiteDownloadTest, DataFoldersMirroredWithTheirBookkeeping) {
    AddData(QStringLiteral("feed.csv"), "date,feed\n", QStringLiteral("01-Aug-2004 10:00"));
    AddData(QStringLiteral("old.csv"), "date,old\n", QStringLiteral("01-Aug-2004 10:00"));
    AddData(QStringLiteral("b1.bch"), "batch", QStringLiteral("02/08/2004 11:00"));
    AddData(QStringLiteral("m.qkc"), "model", QStringLiteral("03-Aug-2004 11:00"));
    StartServer();
    std::unique_ptr<TRegSite> site;
    Download(site);
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("csvdata/feed.csv")), QByteArray("date,feed\n"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("batches/b1.bch")), QByteArray("batch"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("qkcdata/m.qkc")), QByteArray("model"));
    {
        TIniFile books(Folder() + QStringLiteral("qkfiles.dat"));
        // Read back as an integer, the value equals the listing's day; the 10:00 and 11:00 hours
        // do not change it.
        EXPECT_EQ(books.ReadInteger(QStringLiteral("Remote CSV Files"), QStringLiteral("feed.csv"), 0),
                  int(ToDateTime(QDate(2004, 8, 1))));
        EXPECT_EQ(books.ReadInteger(QStringLiteral("Remote BCH Files"), QStringLiteral("b1.bch"), 0),
                  int(ToDateTime(QDate(2004, 8, 2))));
    }

    // old.csv is deleted on the server, feed.csv changes its date, b1.bch
    // keeps it: only feed.csv is fetched; old.csv is forgotten but kept.
    tree_.Remove(QStringLiteral("qk/farm1/data"), QStringLiteral("old.csv"));
    AddData(QStringLiteral("feed.csv"), "date,feed\n2004-08-05,1\n", QStringLiteral("05-Aug-2004 10:00"));
    reporter_.lines.clear();
    Download(site);
    // All "Downloading" lines together equal the feed.csv ones alone, so nothing else was fetched.
    EXPECT_EQ(reporter_.With(QStringLiteral("Downloading : ")), QStringList{reporter_.With(QStringLiteral("Downloading : feed.csv"))});
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("csvdata/feed.csv")), QByteArray("date,feed\n2004-08-05,1\n"));
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("csvdata/old.csv")));
    TIniFile books(Folder() + QStringLiteral("qkfiles.dat"));
    EXPECT_FALSE(books.ValueExists(QStringLiteral("Remote CSV Files"), QStringLiteral("old.csv")));
    EXPECT_EQ(books.ReadInteger(QStringLiteral("Remote CSV Files"), QStringLiteral("feed.csv"), 0),
              int(ToDateTime(QDate(2004, 8, 5))));
    EXPECT_TRUE(books.ValueExists(QStringLiteral("Remote BCH Files"), QStringLiteral("b1.bch")));
}

// Each access failure is logged, stops the site before any data arrives and leaves the stage at
// kStageNoRead or below; DownloadSite returns false only when the access file is missing.
TEST_F(SiteDownloadTest, AccessFailuresEndTheSite) {
    struct Case {
        const char* what;
        std::function<void(ServerTree&)> server;
        int result;
        bool downloadSiteResult;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no access file (404)",
         [](ServerTree& t) { t.Remove(QStringLiteral("qk/farm1"), QStringLiteral("acc.dat")); }, kAccessFileRetrievalError,
         false, "Error :  Farm1 - Access File Retrieval Error"},
        {"access file not decryptable",
         [](ServerTree& t) { t.AddRaw(QStringLiteral("qk/farm1"), LocalToServerName(QStringLiteral("acc.dat")), "garbage!!"); },
         kAccessFileDecryptError, true, "Error :  Farm1 - Access File Decryption Error"},
        {"another user",
         [](ServerTree& t) { t.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"Someone", "wabeskint", "STATUS,2,k"}}); },
         kAccessNoUser, true, "Error :  Farm1 - No user match"},
        {"no read permission",
         [](ServerTree& t) { t.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", "wabeskint", "STATUS,4,k"}}); },
         kAccessGranted, true, "Error :  Farm1 - no read permission "},
    };
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored before each case, since the previous case replaced or removed the access file.
        tree_.Access(QStringLiteral("qk"), QStringLiteral("farm1"), {{"DemoUser", "wabeskint", "STATUS,2," + dltest::kSiteKey}});
        c.server(tree_);
        reporter_.lines.clear();
        std::unique_ptr<TRegSite> site;
        EXPECT_EQ(Download(site), c.downloadSiteResult);
        EXPECT_FALSE(steps_->Finished());
        EXPECT_EQ(reporter_.With(QLatin1String(c.logged)).size(), 1) << reporter_.lines.join(u'\n').toStdString();
        // The stage stops at or before the no-read stage, whichever access check failed.
        EXPECT_LE(site->DownloadStage, TSiteDownload::kStageNoRead);
        EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("farm1-2004-07-28-0000.qkd")));
        EXPECT_EQ(steps_->CheckAccess(), c.result);
    }
}

// Nothing was added under qk/farm1/data, so the server has no data folder; the run still returns
// true and stops in the listing stage.
TEST_F(SiteDownloadTest, NoDataFolder) {
    StartServer();
    std::unique_ptr<TRegSite> site;
    EXPECT_TRUE(Download(site));
    EXPECT_EQ(site->DownloadStage, TSiteDownload::kStageListing);
    EXPECT_EQ(reporter_.With(QStringLiteral("Error :  Site Farm1 - no data directory")).size(), 1);
}

// A log whose decryption fails is recorded as failed, the old local file keeps its bytes, the
// stamp stays at 28 July and no temporary file is left.
TEST_F(SiteDownloadTest, AFileThatDoesNotDecryptLeavesTheOldOneWhole) {
    AddData(QStringLiteral("farm1-2004-07-28-0000.qkd"), "day 28");
    // Ciphertext cut inside a block: the decryption fails.
    tree_.AddRaw(QStringLiteral("qk/farm1/data"), LocalToServerName(QStringLiteral("farm1-2004-07-29-0000.qkd")),
                 TCrypt(dltest::kSiteKey).EncryptToProtected(QByteArray(100, 'z')).mid(3));
    QFile old(Folder() + QStringLiteral("farm1-2004-07-29-0000.qkd"));
    old.open(QIODevice::WriteOnly);
    old.write("the old content");
    old.close();
    StartServer();
    std::unique_ptr<TRegSite> site;
    // The run goes on: the file is failed, not the site.
    EXPECT_TRUE(Download(site));
    EXPECT_TRUE(steps_->Finished());
    EXPECT_EQ(steps_->FailedFiles(), 1);
    EXPECT_EQ(reporter_.With(QStringLiteral("Failed : farm1-2004-07-29-0000.qkd")).size(), 1);
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("farm1-2004-07-29-0000.qkd")), QByteArray("the old content"));
    EXPECT_DOUBLE_EQ(TIniReg(QStringLiteral("Sites\\Farm1")).ReadDateTime(QStringLiteral("LastQKDDownload"), 0),
                     ToDateTime(QDate(2004, 7, 28)));
    // Nothing but the two log files in the site folder: no temporary file left.
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.qkd*")}, QDir::Files | QDir::Hidden).size(), 2)
        << QDir(Folder()).entryList(QDir::Files).join(u' ').toStdString();
}

// FetchFile refuses any name with a folder part or a dot entry, writes nothing and reports each
// one as skipped: 4 names give 4 lines.
TEST_F(SiteDownloadTest, NamesThatAreNotPlainAreNeverWritten) {
    StartServer();
    std::unique_ptr<TRegSite> site;
    // Run once only so that steps_ exists for the direct FetchFile calls.
    Download(site);
    for (const char* name : {"../escape.qkd", "a/b.csv", "..", "."}) {
        SCOPED_TRACE(name);
        // For "../escape.qkd" the target would be Base() plus escape.qkd, which the next check
        // finds absent.
        EXPECT_FALSE(steps_->FetchFile(QStringLiteral("/qk/"), QLatin1String(name), dltest::kSiteKey, Folder() + QLatin1String(name)));
    }
    EXPECT_FALSE(QFile::exists(Base() + QStringLiteral("escape.qkd")));
    EXPECT_EQ(reporter_.With(QStringLiteral("Skipped")).size(), 4);
}

}  // namespace
