// The download servers' tree that farmgen writes for a demo farm, read back
// the way the download reads it: the server index, the listing pages, the
// access file and the site's files, decrypted; and the tree served by
// Python's web server, listed and fetched over HTTP.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "download/ftpbyhttp.h"
#include "download/htmldir.h"
#include "download/remotefile.h"
#include "download/serverindex.h"
#include "download/servername.h"
#include "platform/commatext.h"
#include "platform/encr.h"
#include "platform/inifile.h"
#include "serverfixture.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

using dltest::App;

// A farmgen run's result; code stays -1 when the run does not finish in time.
struct Outcome {
    int code = -1;
    QString out, err;
};

Outcome Farmgen(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(FARMGEN_CLI), arguments);
    Outcome r;
    // Waits up to two minutes; on timeout the outcome comes back with code -1 and no output.
    if (!p.waitForFinished(120000)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray Decrypt(const QString& path, const QByteArray& password) {
    return TCrypt(password).DecryptToMemory(path, false);
}

// Password of the server index and of the access file; the site's data files use the key the
// access file hands out.
const QByteArray kCommonPassword = "tobnaqelfrum";

// A demo farm of 45 days (House 1 has had a whole flock) with download-named log files and its server
// tree with two days more, made once for all tests.
class ServerTreeTest : public ::testing::Test {
protected:
    // Runs farmgen once for the suite: a 45-day demo farm with download-style log names, then a
    // server tree from it reaching two days further. The second run happens only if the first
    // succeeded, so made_ holds whichever outcome failed.
    static void SetUpTestSuite() {
        App();
        dir_ = new TempDir;
        farm_ = QString::fromStdString(dir_->path()) + QStringLiteral("Demo1/");
        tree_ = QString::fromStdString(dir_->path()) + QStringLiteral("server/");
        made_ = Farmgen({QStringLiteral("demo"), farm_, QStringLiteral("--days"), QStringLiteral("45"),
                         QStringLiteral("--end"), QStringLiteral("2026-03-10"), QStringLiteral("--download-names")});
        if (made_.code == 0)
            made_ = Farmgen({QStringLiteral("server"), tree_, QStringLiteral("--farm"), farm_, QStringLiteral("--days"),
                             QStringLiteral("2"), QStringLiteral("--host"), QStringLiteral("127.0.0.1:8123")});
    }
    static void TearDownTestSuite() { delete dir_; }
    // Fails each test at its start, showing farmgen's error output, when the suite setup produced
    // no tree.
    void SetUp() override { ASSERT_EQ(made_.code, 0) << made_.err.toStdString(); }

    // vt1 is used as it stands, like an index line's server folder; the site and data folders
    // below it are mapped server names.
    static QString SiteFolder() { return tree_ + QStringLiteral("vt1/") + LocalToServerName(QStringLiteral("Demo1")) + u'/'; }
    static QString DataFolder() { return SiteFolder() + LocalToServerName(QStringLiteral("data")) + u'/'; }
    // Sorted by name; the tests take the last as the newest log.
    static QStringList LocalLogs() { return QDir(farm_).entryList({QStringLiteral("*.qkd")}, QDir::Files, QDir::Name); }

    // The listing page of a folder, read as the download reads it.
    static THTMLDir Listing(const QString& folder) {
        THTMLDir listing;
        // Parses the page farmgen writes as each folder's listing, the same page the web-server
        // test has the client read.
        listing.Parse(ReadAll(folder + QStringLiteral("tovandir.html")));
        return listing;
    }

    static TempDir* dir_;
    static QString farm_, tree_;
    static Outcome made_;
};

TempDir* ServerTreeTest::dir_ = nullptr;
QString ServerTreeTest::farm_;
QString ServerTreeTest::tree_;
Outcome ServerTreeTest::made_;

}  // namespace

TEST_F(ServerTreeTest, TheServerIndexNamesThisHostAsTheDefaultServerWithListingPagesAndTheSiteOnIt) {
    const QByteArray text = Decrypt(tree_ + QStringLiteral("tovan/") + LocalToServerName(QStringLiteral("tovan.dat")),
                                    kCommonPassword);
    // Splits on LF with an optional CR before it, so the index reads with either line ending.
    const auto index = ParseServerIndex(QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\r?\n"))));
    ASSERT_TRUE(index.has_value()) << text.toStdString();
    ASSERT_EQ(index->servers.size(), 1u);
    // Flags "3" set both the default bit, making this server defaultServer 0, and the listing-page
    // bit. The site line puts Demo1 on server 0.
    EXPECT_EQ(index->servers[0].fields, (QStringList{"127.0.0.1:8123", "/vt1/", "3"}));
    EXPECT_EQ(index->defaultServer, 0);
    EXPECT_TRUE(index->servers[0].flags & ServerEntry::kListingPage);
    ASSERT_EQ(index->sites.size(), 1u);
    EXPECT_EQ(index->sites[0], std::make_pair(0, QStringLiteral("Demo1")));
}

TEST_F(ServerTreeTest, TheAccessFileGrantsTheStoredDefaultUserReadingWithTheFileKey) {
    const QByteArray access = Decrypt(SiteFolder() + LocalToServerName(QStringLiteral("acc.dat")), kCommonPassword);
    // Worked layout: an 8-byte head and one 76-byte record. The record holds the user name
    // zero-padded to 21 bytes, a 4-byte little-endian length at offset 21, and the access block
    // from offset 25, at most 76 − 25 = 51 bytes.
    ASSERT_EQ(access.size(), 8 + 76);
    const QByteArray record = access.mid(8);
    EXPECT_EQ(QByteArray(record.constData()), "DemoUser");
    EXPECT_EQ(record.mid(8, 13), QByteArray(13, '\0'));  // zero-padded to 21 bytes
    const auto* p = reinterpret_cast<const uint8_t*>(record.constData() + 21);
    const int length = p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24;
    ASSERT_GT(length, 0);
    ASSERT_LE(length, 51);
    QByteArray block = record.mid(25, length);
    // All L bytes are the access text; the padding left at its end is
    // control characters that comma-text splitting drops.
    TCrypt(QByteArrayLiteral("wabeskint")).DecryptBuffer(reinterpret_cast<uint8_t*>(block.data()), true, length);
    EXPECT_EQ(SplitCommaText(QString::fromLatin1(block)), (QStringList{"STATUS", "2", "demo-file-key"}));
}

// Worked case: 45 local logs plus two extra days give 47 listed logs. Every data-folder item must
// be a file, and each local log must decrypt with the file key to its local bytes.
TEST_F(ServerTreeTest, TheDataFolderHoldsTheLocalLogsUnchangedAndNewerOnesPastThem) {
    const QStringList local = LocalLogs();
    ASSERT_EQ(local.size(), 45);
    const THTMLDir listing = Listing(DataFolder());
    std::vector<TRemoteFile> logs;
    std::map<QString, TListItem> byLocalName;
    for (const TListItem& item : listing.Items()) {
        ASSERT_EQ(item.kind, TListItem::File);
        byLocalName[ServerToLocalName(item.name)] = item;
        // A log is any listed name ending in the server form of the .qkd extension.
        if (item.name.endsWith(LocalToServerName(QStringLiteral(".qkd")))) logs.emplace_back(item.name, item.size);
    }
    ASSERT_EQ(logs.size(), 47u);
    // The local files are on the server as they are; the two newer ones
    // are dated after the newest local one, a day apart.
    for (const QString& name : local) {
        ASSERT_TRUE(byLocalName.count(name)) << name.toStdString();
        EXPECT_EQ(Decrypt(DataFolder() + LocalToServerName(name), "demo-file-key"), ReadAll(farm_ + name));
    }
    // Sorted by the time each TRemoteFile reads from its name, so indices 45 and 46 are the two
    // newer logs.
    std::sort(logs.begin(), logs.end(), [](const TRemoteFile& a, const TRemoteFile& b) { return a.dateTime < b.dateTime; });
    TRemoteFile newestLocal(LocalToServerName(local.last()), 0);
    ASSERT_TRUE(newestLocal.stampRead);
    EXPECT_EQ(logs[44].name, local.last());
    for (size_t i = 45; i < logs.size(); ++i) {
        EXPECT_TRUE(logs[i].stampRead);
        // Times count in days: each new log comes one day after the one before it, within 0.02
        // day, about 29 minutes.
        EXPECT_NEAR(logs[i].dateTime - logs[i - 1].dateTime, 1.0, 0.02) << logs[i].name.toStdString();
        // Each lists its download's time and its size.
        const TListItem& item = byLocalName[logs[i].name];
        // The listing's time must match the name's time within one minute (1/1440 day). Its size
        // must match the stored, still encrypted, file.
        EXPECT_NEAR(item.modified, logs[i].dateTime, 1.0 / 1440);
        EXPECT_EQ(item.size, QFileInfo(DataFolder() + item.name).size());
        EXPECT_GT(Decrypt(DataFolder() + item.name, "demo-file-key").size(), 1000);
    }
}

// The site's ini, step file, lookup table and monthly weights must appear once mapped back to
// local names. No .bch name is fixed, so any one counts.
TEST_F(ServerTreeTest, SiteFilesOfTheServersVersionAndTheDataFilesAreThere) {
    const THTMLDir listing = Listing(DataFolder());
    QStringList names;
    for (const TListItem& item : listing.Items()) names << ServerToLocalName(item.name);
    for (const char* name : {"site2.ini", "1dmo.ste", "targets.qkc", "weights-2026-03.csv"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " missing from " << names.join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.endsWith(u".bch"); }));

    TempDir scratch;
    const QString ini = QString::fromStdString(scratch.file("site.ini"));
    // Decrypted to a scratch file so TIniFile can read it by path.
    TCrypt("demo-file-key").DecryptFile(DataFolder() + LocalToServerName(QStringLiteral("site2.ini")), ini, false, false);
    TIniFile site(ini);
    EXPECT_EQ(site.ReadInteger(QStringLiteral("Site"), QStringLiteral("Version"), -1), 2);
    EXPECT_EQ(site.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString()), QStringLiteral("1dmo"));
    // The weighings reach the server's last day, two days past the farm's.
    const QByteArray weights = Decrypt(DataFolder() + LocalToServerName(QStringLiteral("weights-2026-03.csv")), "demo-file-key");
    // The server copy of the weights has readings for the tree's last day, two days past the
    // farm's end, which the farm's own copy lacks.
    EXPECT_TRUE(weights.contains("2026-03-12,07:00")) << weights.toStdString();
    EXPECT_FALSE(ReadAll(farm_ + QStringLiteral("csvdata/weights-2026-03.csv")).contains("2026-03-12"));
    // The lookup table reads as one: headings, then a key and a value per
    // heading on each line.
    const QStringList table = QString::fromLatin1(Decrypt(DataFolder() + LocalToServerName(QStringLiteral("targets.qkc")), "demo-file-key"))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Lines end in CRLF and empty parts are dropped, so a trailing CRLF adds no empty row.
    ASSERT_GT(table.size(), 2);
    EXPECT_EQ(table[0], QStringLiteral("Age,TargetWeight,TargetTemp"));
    EXPECT_EQ(table[1].split(u',').size(), 3);
    // The shared templates beside the sites.
    EXPECT_FALSE(Decrypt(tree_ + QStringLiteral("vt1/") + LocalToServerName(QStringLiteral("qkt.dat")), kCommonPassword).isEmpty());
}

TEST_F(ServerTreeTest, EveryFolderListsItsSubFoldersAfterItsParentLink) {
    const THTMLDir server = Listing(tree_ + QStringLiteral("vt1/"));
    // Two items and no entry for the parent link: the site folder first, then the shared templates
    // file.
    ASSERT_EQ(server.Count(), 2);
    EXPECT_EQ(server[0].name, LocalToServerName(QStringLiteral("Demo1")));
    EXPECT_EQ(server[0].kind, TListItem::Directory);
    EXPECT_EQ(ServerToLocalName(server[1].name), QStringLiteral("qkt.dat"));
    const THTMLDir site = Listing(SiteFolder());
    ASSERT_EQ(site.Count(), 2);
    EXPECT_EQ(site[0].name, LocalToServerName(QStringLiteral("data")));
    EXPECT_EQ(ServerToLocalName(site[1].name), QStringLiteral("acc.dat"));
}

TEST_F(ServerTreeTest, ServedByPythonsWebServerTheDataFolderListsAndFetches) {
    QProcess server;
    server.setProgram(QStringLiteral("python3"));
    // Port 0 lets the system pick a free port, which the server prints in its banner. -u keeps
    // that banner from waiting in a buffer.
    server.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("--protocol"), QStringLiteral("HTTP/1.1"),
                         QStringLiteral("--directory"), tree_, QStringLiteral("0")});
    server.start();
    // Stdout is read until the banner names the port or ten seconds pass with nothing new; the
    // regex takes the number after "port".
    ASSERT_TRUE(server.waitForStarted(10000));
    QString banner;
    while (!banner.contains(QStringLiteral("port")) && server.waitForReadyRead(10000)) banner += server.readAllStandardOutput();
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("port (\\d+)")).match(banner);
    ASSERT_TRUE(port.hasMatch()) << banner.toStdString();

    TFtpByHttp client;
    client.SetHost(QStringLiteral("127.0.0.1:") + port.captured(1));
    // The client reads the tree's own listing page, and the item count must equal that of the same
    // page parsed from disk.
    client.SetListingPage(QStringLiteral("tovandir.html"));
    client.ChangeDir(QStringLiteral("/vt1/") + LocalToServerName(QStringLiteral("Demo1")) + QStringLiteral("/") +
                     LocalToServerName(QStringLiteral("data")));
    client.List();
    EXPECT_EQ(client.Items().Count(), Listing(DataFolder()).Count());
    TempDir local;
    const QString name = LocalLogs().first();
    const QString fetched = QString::fromStdString(local.file("fetched"));
    client.Get(LocalToServerName(name), fetched);
    EXPECT_EQ(Decrypt(fetched, "demo-file-key"), ReadAll(farm_ + name));
    // If an ASSERT above fails, the test returns early and QProcess's destructor stops the server.
    server.kill();
    server.waitForFinished(5000);
}

// Refused: a farm made without --download-names, exiting 1 and naming the option on stderr; a
// target folder holding unrelated files, refused even with --replace and left untouched. The farm
// is then remade with --download-names over the old one, which --replace allows.
TEST(ServerTreeRefusals, AFarmWithoutDownloadNamesAndAFolderInUseAreRefused) {
    App();
    TempDir dir;
    const QString farm = QString::fromStdString(dir.path()) + QStringLiteral("Demo1");
    ASSERT_EQ(Farmgen({QStringLiteral("demo"), farm, QStringLiteral("--days"), QStringLiteral("2")}).code, 0);
    Outcome r = Farmgen({QStringLiteral("server"), QString::fromStdString(dir.file("server")), QStringLiteral("--farm"), farm});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--download-names"))) << r.err.toStdString();

    // A folder holding something else is never written over, not even with
    // --replace.
    dir.Write("other/keep.txt", "mine");
    ASSERT_EQ(Farmgen({QStringLiteral("demo"), farm, QStringLiteral("--days"), QStringLiteral("2"),
                       QStringLiteral("--download-names"), QStringLiteral("--replace")})
                  .code,
              0);
    r = Farmgen({QStringLiteral("server"), QString::fromStdString(dir.file("other")), QStringLiteral("--farm"), farm,
                 QStringLiteral("--replace")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("other/keep.txt"))));
    // An earlier tree is replaced with --replace.
    const QString tree = QString::fromStdString(dir.file("server"));
    // A fresh tree is accepted; writing the same target again needs --replace.
    EXPECT_EQ(Farmgen({QStringLiteral("server"), tree, QStringLiteral("--farm"), farm}).code, 0);
    EXPECT_EQ(Farmgen({QStringLiteral("server"), tree, QStringLiteral("--farm"), farm}).code, 1);
    EXPECT_EQ(Farmgen({QStringLiteral("server"), tree, QStringLiteral("--farm"), farm, QStringLiteral("--replace")}).code, 0);
}
