// faldmark-cli download killed (SIGKILL) at each point of the site-file
// update of a real site: once every file is written beside its place, while
// the .ste files are put in place, before and after qkuser.ini goes, and
// with site.ini written but not yet in place.  Each time the site
// keeps its old site.ini (and so its old version) and still opens, and the
// next run completes the update.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "clirun.h"
#include "download/servername.h"
#include "serverfixture.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

const QByteArray kKillSiteKey = "site-key-7";
const char kKillPassword[] = "ste-secret-4";

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The demo farm Demo1 with a second controller's site file, and a server
// holding site version 3: site.ini, Demo1's site file (still a sound site
// file, with a few bytes more) and the second one, all new.
class KilledSite {
public:
    KilledSite() {
        dltest::App();
        QProcess farmgen;
        farmgen.start(QStringLiteral(FARMGEN_CLI), {QStringLiteral("demo"), Folder(), QStringLiteral("--days"), QStringLiteral("2"),
                                                    QStringLiteral("--end"), QStringLiteral("2026-03-10")});
        made_ = farmgen.waitForFinished(120000) && farmgen.exitStatus() == QProcess::NormalExit && farmgen.exitCode() == 0;
        if (!made_) return;
        WriteAll(Folder() + QStringLiteral("2dmo.ste"), "second site file 2");
        oldIni_ = ReadAll(Folder() + QStringLiteral("site.ini"));
        oldSte_ = ReadAll(Folder() + QStringLiteral("1dmo.ste"));
        newIni_ = QByteArray(oldIni_).replace("[Site]\n", "[Site]\nVersion=3\n");
        newSte_ = oldSte_ + "version 3";

        const QString data = QStringLiteral("qk/Demo1/data");
        tree_.Access(QStringLiteral("qk"), QStringLiteral("Demo1"), {{"DemoUser", kKillPassword, "STATUS,2," + kKillSiteKey}});
        tree_.Add(data, QStringLiteral("site3.ini"), newIni_, kKillSiteKey);
        tree_.Add(data, QStringLiteral("1dmo.ste"), newSte_, kKillSiteKey);
        tree_.Add(data, QStringLiteral("2dmo.ste"), "second site file 3", kKillSiteKey);
        tree_.Add(QStringLiteral("qk"), QStringLiteral("qkt.dat"), "[T]\n", "tobnaqelfrum");
        server_ = std::make_unique<dltest::Server>(tree_.Root());
        tree_.Index({QStringLiteral("*** Vostrel-Tovan server-index ***"), server_->Host() + QStringLiteral(",/qk,1")});

        const CliRun added = Run("sites add '" + Folder().toStdString() + "'");
        made_ = added.status == 0 && server_->Port() > 0;
        setenv("FALDMARK_REGISTRY", dir_.file("registry.reg").c_str(), 1);
        dltest::WriteDownloadSettings(server_->Host(), Base(), QStringLiteral("DemoUser"), QLatin1String(kKillPassword));
        unsetenv("FALDMARK_REGISTRY");
    }
    bool Made() const { return made_; }
    QString Base() const { return QString::fromStdString(dir_.path()) + QStringLiteral("data/"); }
    QString Folder() const { return Base() + QStringLiteral("Demo1/"); }
    CliRun Run(const std::string& args) const { return Cli(dir_, args, true); }

    // faldmark-cli download, killed at killAt (killat.c); false when it was
    // not killed.
    bool RunKilledAt(const QString& killAt) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FALDMARK_REGISTRY"), QString::fromStdString(dir_.file("registry.reg")));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(dir_.file("home")));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILLAT_LIBRARY));
        env.insert(QStringLiteral("FALDMARK_KILL_AT"), killAt);
        // A sanitizer build lets the preloaded library come first.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FALDMARK_CLI), {QStringLiteral("download"), QStringLiteral("Demo1")});
        if (!cli.waitForFinished(60000)) return false;
        return cli.exitStatus() == QProcess::CrashExit;
    }

    // Temporary files a killed run left in the site folder.
    QStringList Temporaries() const {
        return QDir(Folder()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
    }
    // Ages them as a minute's wait would: the next run takes them for a
    // killed writer's, never a live one's.
    void AgeTemporaries() const {
        for (const QString& name : Temporaries()) {
            QFile f(Folder() + name);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
        }
    }

    QByteArray oldIni_, oldSte_, newIni_, newSte_;

private:
    TempDir dir_;
    dltest::ServerTree tree_{QString::fromStdString(dir_.path()) + QStringLiteral("srv")};
    std::unique_ptr<dltest::Server> server_;
    bool made_ = false;
};

// The report's header and its row of the last day: what qkuser.ini (the
// user's batch starts, which also bound the longer periods) does not change.
std::string LastDayRow(const std::string& report) {
    const size_t header = report.find('\n');
    const size_t row = header == std::string::npos ? header : report.find('\n', header + 1);
    return report.substr(0, row);
}

TEST(SiteFileKill, KilledAtAnyPointTheOldSiteStaysUsableAndTheNextRunCompletesTheUpdate) {
    struct Case {
        const char* killAt;
        int newSiteFiles;  // .ste files in place of their new version when killed
        bool userIniKept;
        int temporaries;   // files written beside their place, not yet renamed
    };
    // Every file is written beside its place before the first one is renamed:
    // the .ste files go in first, then qkuser.ini goes, then site.ini.
    for (const Case& c : {Case{"rename:*.ste:1", 0, true, 3}, Case{"rename:*.ste:2", 1, true, 2},
                          Case{"unlink:qkuser.ini", 2, true, 1}, Case{"unlinked:qkuser.ini", 2, false, 1},
                          Case{"rename:site.ini", 2, false, 1}}) {
        SCOPED_TRACE(c.killAt);
        KilledSite site;
        ASSERT_TRUE(site.Made());
        const CliRun before = site.Run("report Demo1 'House 1' --csv");
        ASSERT_EQ(before.status, 0) << before.err;

        ASSERT_TRUE(site.RunKilledAt(QLatin1String(c.killAt)));
        const QString folder = site.Folder();
        // The old site.ini, so the old version, whatever else arrived.
        EXPECT_EQ(ReadAll(folder + QStringLiteral("site.ini")), site.oldIni_);
        const int newSiteFiles = (ReadAll(folder + QStringLiteral("1dmo.ste")) == site.newSte_) +
                                 (ReadAll(folder + QStringLiteral("2dmo.ste")) == "second site file 3");
        EXPECT_EQ(newSiteFiles, c.newSiteFiles);
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("qkuser.ini")), c.userIniKept);
        EXPECT_EQ(site.Temporaries().size(), c.temporaries) << site.Temporaries().join(u' ').toStdString();
        // The site opens and reports its logged days as before.
        const CliRun killed = site.Run("report Demo1 'House 1' --csv");
        ASSERT_EQ(killed.status, 0) << killed.err;
        if (c.userIniKept) EXPECT_EQ(killed.out, before.out);
        else EXPECT_EQ(LastDayRow(killed.out), LastDayRow(before.out)) << killed.out;

        // The next run completes the update and records the new version.
        site.AgeTemporaries();
        CliRun r = site.Run("download Demo1");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadAll(folder + QStringLiteral("site.ini")), site.newIni_);
        EXPECT_EQ(ReadAll(folder + QStringLiteral("1dmo.ste")), site.newSte_);
        EXPECT_EQ(ReadAll(folder + QStringLiteral("2dmo.ste")), QByteArray("second site file 3"));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qkuser.ini")));
        EXPECT_TRUE(site.Temporaries().isEmpty()) << site.Temporaries().join(u' ').toStdString();
        const CliRun after = site.Run("report Demo1 'House 1' --csv");
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(LastDayRow(after.out), LastDayRow(before.out)) << after.out;
        r = site.Run("download Demo1");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("Downloaded : "), std::string::npos) << r.out;
    }
}

}  // namespace
