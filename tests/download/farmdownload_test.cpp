// faldmark-cli download of a demo farm from its servers' tree (farmgen), as
// a farmer meets a server with a damaged day: the day's log file fails, a
// newer one arrives, and the report lacks the day; once the server is mended
// the next run fetches the day and the report holds its figures, the same
// as the report of a farm whose download never failed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "clirun.h"
#include "download/ftpbyhttp.h"
#include "download/servername.h"
#include "serverfixture.h"

using namespace faldmark;

namespace {

// The local farm ends on 2026-03-10; the server holds two days more, each
// in the log file fetched at the midnight after it.
const char kFarmEnd[] = "2026-03-10";
const QString kDamagedDay = QStringLiteral("2026-03-11");
const QString kDamagedFile = QStringLiteral("1dmo-2026-03-12-");
const char kUser[] = "DemoUser";
const char kDemoUserPassword[] = "wabeskint";  // farmgen's access file for DemoUser

bool Farmgen(const QStringList& arguments, QString* err) {
    QProcess p;
    p.start(QStringLiteral(FARMGEN_CLI), arguments);
    if (!p.waitForFinished(120000)) return false;
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A farmer's machine: a settings file, a main logging directory and the
// demo farm Demo1 in it, downloading from host.
struct Farm {
    TempDir dir;
    QString Base() const { return QString::fromStdString(dir.path()) + QStringLiteral("data/"); }

    void Make(const QString& host) {
        QString err;
        ASSERT_TRUE(Farmgen({QStringLiteral("demo"), Base() + QStringLiteral("Demo1"), QStringLiteral("--days"),
                             QStringLiteral("10"), QStringLiteral("--end"), QLatin1String(kFarmEnd),
                             QStringLiteral("--download-names")},
                            &err))
            << err.toStdString();
        const CliRun added = Cli(dir, "sites add '" + Base().toStdString() + "Demo1'", true);
        ASSERT_EQ(added.status, 0) << added.err;
        setenv("FALDMARK_REGISTRY", dir.file("registry.reg").c_str(), 1);
        dltest::WriteDownloadSettings(host, Base(), QLatin1String(kUser), QLatin1String(kDemoUserPassword));
        unsetenv("FALDMARK_REGISTRY");
    }
    CliRun Run(const std::string& args) const { return Cli(dir, args, true); }
    // The day's water of House 1, as the report adds it up ("" when the
    // day has no value).
    std::string DayWater(const QString& day) const {
        const CliRun r = Run("eval Demo1 'House 1' '@TOTAL(^#WATER)' --from " + day.toStdString() + " --days 1");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

double Value(const std::string& evalLine) {
    // "yyyy-mm-dd,value,valid"
    const QStringList fields = QString::fromStdString(evalLine).trimmed().split(u',');
    return fields.size() == 3 && fields[2] == u"1" ? fields[1].toDouble() : 0;
}

TEST(FarmDownload, ADayThatFailedIsFetchedByTheNextRunAndShowsInTheReport) {
    dltest::App();
    TempDir serverDir;
    const QString root = QString::fromStdString(serverDir.path()) + QStringLiteral("srv");
    QDir().mkpath(root);
    // The day's log file answers 500 until the server is mended.
    dltest::Server server(root, {QStringLiteral("--fail"), LocalToServerName(kDamagedFile) + QStringLiteral(":500")});
    ASSERT_GT(server.Port(), 0);

    Farm farm;
    ASSERT_NO_FATAL_FAILURE(farm.Make(server.Host()));
    QString err;
    ASSERT_TRUE(Farmgen({QStringLiteral("server"), root, QStringLiteral("--farm"), farm.Base() + QStringLiteral("Demo1"),
                         QStringLiteral("--days"), QStringLiteral("2"), QStringLiteral("--host"), server.Host()},
                        &err))
        << err.toStdString();

    // The damaged day fails, the newer day arrives; the run says so.
    CliRun r = farm.Run("download Demo1");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Failed : " + kDamagedFile.toStdString()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 failed"), std::string::npos) << r.err;
    const QString folder = farm.Base() + QStringLiteral("Demo1/");
    EXPECT_EQ(QDir(folder).entryList({kDamagedFile + u'*'}).size(), 0);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("1dmo-2026-03-13-*.qkd")}).size(), 1);
    const CliRun reportWithout = farm.Run("report Demo1 'House 1' --csv");
    ASSERT_EQ(reportWithout.status, 0) << reportWithout.err;
    const std::string waterWithout = farm.DayWater(kDamagedDay);

    // The server mended: the next run fetches the day that failed.
    TFtpByHttp probe;
    probe.SetHost(server.Host());
    probe.Fetch(QStringLiteral("/_/mend"));
    r = farm.Run("download Demo1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("site Demo1: 1 fetched, none failed"), std::string::npos) << r.err;
    EXPECT_EQ(QDir(folder).entryList({kDamagedFile + u'*'}).size(), 1);

    // A farm whose download never failed, from the same server.
    Farm control;
    ASSERT_NO_FATAL_FAILURE(control.Make(server.Host()));
    r = control.Run("download Demo1");
    ASSERT_EQ(r.status, 0) << r.err;

    const CliRun report = farm.Run("report Demo1 'House 1' --csv");
    const CliRun expected = control.Run("report Demo1 'House 1' --csv");
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out, expected.out);
    EXPECT_NE(reportWithout.out, expected.out);
    // The day itself: almost nothing of it before (only the hours the next
    // day's file reaches back), all of it now.
    const std::string water = farm.DayWater(kDamagedDay);
    EXPECT_EQ(water, control.DayWater(kDamagedDay));
    EXPECT_GT(Value(water), 1000) << water;
    EXPECT_LT(Value(waterWithout), Value(water) / 4) << waterWithout << " of " << water;
}

}  // namespace
