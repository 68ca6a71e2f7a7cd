// The log manager over librillog: a site's data-source lines become one tree
// of library sources, rejected lines are reported, and series are listed by
// name, identifier and type code.
#include "logmgr/logmgr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "logmgr/sourceline.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/inireg.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "tempdir.h"
#include "testfiles.h"
#include "farms.h"
#include "util/files.h"

using namespace faldmark;

namespace {

// There are three rows, 30 minutes apart, and two series, one with a quoted header name and one
// without.
const char kHouse[] =
    "Date,Time,\"Inside Temp\",rh\n"
    "2025-03-01,00:00,18.4,71\n"
    "2025-03-01,00:30,18.1,72\n"
    "2025-03-01,01:00,17.9,73\n";
const char kOutside[] =
    "Date,Time,\"Outside Temp\"\n"
    "2025-03-01,00:15,4.5\n";

class LogMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("site/house1.csv", kHouse);
        dir.Write("site/more/outside.CSV", kOutside);
        // Errors go to a log whose lines are tagged with the context "[site]"; TearDown detaches
        // it before log is destroyed.
        SetErrorLog(&log);
        log.SetContext([] { return QStringLiteral("site"); });
    }
    void TearDown() override { SetErrorLog(nullptr); }

    QString Site() const { return QString::fromStdString(dir.path() + "site/"); }

    // dir is declared before log, so it is constructed first and dir.file is usable in log's
    // initializer.
    TempDir dir;
    RecordingScreen screen;
    TErrorLog log{QString::fromStdString(dir.file("QKErrLog.txt"))};
};

TDateTime At(int h, int m) { return ToDateTime(QDate(2025, 3, 1), QTime(h, m)); }

}  // namespace

TEST_F(LogMgrTest, OpensASitesCsvSourcesAsOneTreeAndListsTheirSeries) {
    // Each line is path, mask, site file and type. The first uses the site folder itself and the
    // second its subfolder more/. false means not quiet.
    TMyLogMgr mgr(Site(), "123", {",*.csv,,csv", "more,*.csv,,CSV"}, false);
    EXPECT_TRUE(mgr.Errors().isEmpty()) << mgr.Errors().join('\n').toStdString();
    ASSERT_EQ(mgr.GetWidth(), 3);
    // Names are uppercased, while IDs keep the header spelling. house1's columns come before
    // outside's.
    EXPECT_EQ(mgr.Names(), (QStringList{"INSIDE TEMP", "RH", "OUTSIDE TEMP"}));
    EXPECT_EQ(mgr.IDs(), (QStringList{"Inside Temp", "rh", "Outside Temp"}));
    EXPECT_EQ(mgr.TypeCodes(), (QStringList{"N", "N", "N"}));
    EXPECT_EQ(mgr.TypeCode(2), QStringLiteral("N"));
    EXPECT_EQ(mgr.IndexOfName("outside temp"), 2);
    EXPECT_EQ(mgr.IndexOfName("nothing"), -1);
    // The span comes from house1's rows; outside's 00:15 reading falls inside it.
    EXPECT_EQ(mgr.StartTime(), At(0, 0));
    EXPECT_EQ(mgr.EndTime(), At(1, 0));

    std::vector<double> values(3);
    std::vector<quint8> flags(3, 0);
    // A series marked unwanted before expansion keeps that flag through NextRow.
    flags[1] = RILLOG_UNWANTED;
    // Steps of 1800 s from 00:00: each NextRow returns the next step time and fills values and
    // flags for all three series.
    mgr.InitExpansion(1800, values.data(), flags.data(), At(0, 0));
    EXPECT_EQ(mgr.NextRow(), At(0, 0));
    EXPECT_EQ(flags[0], RILLOG_VALUE);
    EXPECT_EQ(values[0], 18.4);
    EXPECT_EQ(flags[1], RILLOG_UNWANTED);
    EXPECT_EQ(mgr.NextRow(), At(0, 30));
    EXPECT_EQ(values[0], 18.1);
    EXPECT_EQ(flags[2], RILLOG_VALUE);
    // outside's 00:15 reading is reported at the 00:30 step.
    EXPECT_EQ(values[2], 4.5);
    // Index 3 is one past a width of 3.
    EXPECT_THROW(mgr.SeriesName(3), Error);
    EXPECT_TRUE(screen.messages.isEmpty());
}

TEST_F(LogMgrTest, RejectedLinesAreReportedAndSkippedAndTheFirstGoodLineBecomesTheRoot) {
    const QString site = Site();
    // An empty site file with an uppercase extension, for the last case.
    dir.Write("site/123.STE", "");
    struct Case {
        QString line, message;
    } cases[] = {
        {"a,b,c", "Datasource Error - ini file error : a,b,c"},
        {"", "Datasource Error - ini file error : "},
        {",*.log,,csv", "Datasource Error - Invalid Extension : *.log"},
        {",*.Log1,,csv", "Datasource Error - Invalid Extension : *.Log1"},
        {",*.c?v,,csv", "Datasource Error - Invalid Extension : *.c?v"},
        {",*.*,,csv", "Datasource Error - Invalid Extension : *.*"},
        {",*.qkd,999.ste,ste", "Datasource Error - Site file not found : " + site + "999.ste"},
        {",*.csv,,dbf", "Datasource Error - Invalid Params : " + site + " *.csv   dbf"},
        {"nowhere,*.csv,,csv", "Datasource Error - Invalid Params : " + site + "nowhere/ *.csv   csv"},
        // Found whatever the case of its name; the library then refuses a
        // site file that is no site file.
        {",*.qkd,123.ste,ste", "Datasource Error - Invalid Params : " + site + " *.qkd 123.ste ste"},
    };
    QStringList lines, expected;
    for (const Case& c : cases) {
        lines << c.line;
        expected << c.message;
    }
    // The only good line comes after all the rejects, so it alone becomes the source.
    lines << "more,*.csv,,csv";
    // Each rejected line gives exactly one message, in line order. In "Invalid Params" the fields
    // are joined by single spaces, with an empty site file as one blank: site + " *.csv" + "
    // dbf".
    TMyLogMgr mgr(site, "123", lines, false);
    EXPECT_EQ(mgr.Errors(), expected);
    EXPECT_EQ(screen.messages, expected);  // not quiet: every one is shown
    EXPECT_EQ(log.Lines().size(), expected.size());
    // A not-quiet manager logs its errors as {Abort}; the quiet one below logs them as {Handled}.
    EXPECT_EQ(log.Lines().first(), QStringLiteral("[site] {Abort} Datasource Error - ini file error : a,b,c"));
    EXPECT_EQ(mgr.Names(), QStringList{"OUTSIDE TEMP"});
}

TEST_F(LogMgrTest, AQuietLogManagerOnlyLogsItsErrors) {
    TMyLogMgr mgr(Site(), "123", {"a,b", ",*.csv,,csv"}, true);
    EXPECT_TRUE(screen.messages.isEmpty());
    EXPECT_EQ(log.Lines(), QStringList{"[site] {Handled} Datasource Error - ini file error : a,b"});
    // Only house1's two series count, since more/ is not listed.
    EXPECT_EQ(mgr.GetWidth(), 2);
}

TEST_F(LogMgrTest, WithoutASourceEverythingThatNeedsOneSaysEmptyDataSource) {
    // With the only line rejected there is no source, so every call that needs the library throws,
    // while Close and Cleanup(0) still return normally.
    TMyLogMgr mgr(Site(), "123", {"x,y"}, true);
    EXPECT_EQ(mgr.GetWidth(), 0);
    EXPECT_EQ(mgr.Handle(), nullptr);
    EXPECT_TRUE(mgr.Names().isEmpty());
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { mgr.StartTime(); }, [&] { mgr.EndTime(); }, [&] { mgr.SeriesName(0); },
             [&] { mgr.InitExpansion(900, nullptr, nullptr, 0); }, [&] { mgr.CheckSource(); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Empty data-source"));
        }
    }
    mgr.Close();
    EXPECT_EQ(mgr.Cleanup(0), 0);
}

TEST_F(LogMgrTest, ASiteWithoutDataSourcesGetsTheDefaultLine) {
    dir.Write("Demo Farm/house.csv", kHouse);
    QString site = QString::fromStdString(dir.path() + "Demo Farm/");
    TMyLogMgr mgr(site, "123", {}, true);
    // With no lines, the default line is built from the folder and site number; it is quoted
    // because of the space in "Demo Farm".
    EXPECT_EQ(mgr.Definitions(), QStringList{"\"" + site + "\",*.qkd,123.ste,ste"});
    // The default line names 123.ste, which this folder lacks, so it is rejected in turn.
    EXPECT_EQ(mgr.Errors(), QStringList{"Datasource Error - Site file not found : " + site + "123.ste"});
}

TEST_F(LogMgrTest, TheSeriesNamesAreWrittenWhenTheCommandLineAsksForThem) {
    EXPECT_TRUE(TLogOptions::WantsSeriesNames({"faldmark", "Ballymena"}));
    EXPECT_FALSE(TLogOptions::WantsSeriesNames({"faldmark", "Demo1"}));
    EXPECT_FALSE(TLogOptions::WantsSeriesNames({"faldmark"}));
    TLogOptions options;
    options.SaveSeriesNames = true;
    // With SaveSeriesNames the names are written to logmgrseries.txt in the site folder, one per
    // line.
    TMyLogMgr mgr(Site(), "123", {",*.csv,,csv"}, false, options);
    QFile f(Site() + "logmgrseries.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("INSIDE TEMP\nRH\n"));
}

TEST(SourceLine, MasksPathsAndTypeCodes) {
    TLogOptions none, old, all;
    old.OldLogExt = true;
    all.AddLogSrc = true;
    struct MaskCase {
        const char* mask;
        bool plain, withOldLogExt, withAddLogSrc;
    } masks[] = {
        {"*.qkd", true, true, true},   {"*.csv", true, true, true},    {"*.log", false, true, true},
        {"data.LOG", false, true, true}, {"*.q?d", false, false, false}, {"*.*", false, false, false},
        {"qkd", true, true, true},     {"a.b.c*", false, false, false},
    };
    // A .log mask is accepted only with OldLogExt or AddLogSrc. Other wildcards, "*.*" and names
    // with several dots are rejected under every option.
    for (const MaskCase& m : masks) {
        EXPECT_EQ(IsValidSourceMask(m.mask, none), m.plain) << m.mask;
        EXPECT_EQ(IsValidSourceMask(m.mask, old), m.withOldLogExt) << m.mask;
        EXPECT_EQ(IsValidSourceMask(m.mask, all), m.withAddLogSrc) << m.mask;
    }

    struct PathCase {
        const char *field, *expected;
    } paths[] = {
        {"", "/farm/site/"},
        {"logs", "/farm/site/logs/"},
        {"logs\\2024", "/farm/site/logs/2024/"},
        {"/data/csv", "/data/csv/"},
        {"c:\\qklogging\\x", "c:/qklogging/x/"},
    };
    // A relative field is joined to the site folder, backslashes become slashes, and absolute or
    // drive-letter paths stay as they are. Every result ends in a slash.
    for (const PathCase& p : paths) EXPECT_EQ(ResolveSourcePath(p.field, "/farm/site/"), QString(p.expected)) << p.field;

    TSourceLine src;
    // Fields are trimmed, the quoted path is unquoted and a fifth field is ignored. An empty
    // return means the line was accepted.
    EXPECT_EQ(CheckSourceLine("\"my logs\" , *.csv , , csv, extra", "/farm/site/", none, src), QString());
    EXPECT_EQ(src.path, QStringLiteral("/farm/site/my logs/"));
    EXPECT_EQ(src.siteFile, QStringLiteral(" "));  // an empty site file goes to the library as one blank
    EXPECT_EQ(src.type, QStringLiteral("csv"));

    // Quotes are added only around fields with a space, here the path and the site file.
    EXPECT_EQ(DefaultSourceLine("/farm/Demo Farm/", "1 2"), QStringLiteral("\"/farm/Demo Farm/\",*.qkd,\"1 2.ste\",ste"));
    EXPECT_EQ(DefaultSourceLine("/farm/demo/", "123"), QStringLiteral("/farm/demo/,*.qkd,123.ste,ste"));

    struct CodeCase {
        int ldt;
        const char* code;
    } codes[] = {{0x00, "N"}, {0x05, "N"},  {0x10, "OV"}, {0x11, "OO"}, {0x12, "O"}, {0x20, "SN"},
                 {0x21, "ST"}, {0x2F, "S"}, {0x30, "A"},  {0x31, "A"},  {0x40, "?"}, {0xF0, "?"}};
    // Per these cases: 0x00–0x05 give N, 0x10–0x12 give three codes, 0x20 and 0x21 give their own
    // codes and 0x2F gives S, 0x30–0x31 give A, and 0x40 and 0xF0 give "?".
    for (const CodeCase& c : codes) EXPECT_EQ(TypeCodeOf(c.ldt), QString(c.code)) << c.ldt;
}

TEST(LogOptions, TheSwitchesComeFromTheSettings) {
    TempDir dir;
    // The settings are pointed at a fresh file, so the first read sees only defaults. The variable
    // is unset right after the last read.
    setenv("FALDMARK_REGISTRY", dir.file("registry.reg").c_str(), 1);
    TLogOptions defaults = TLogOptions::FromSettings();
    EXPECT_FALSE(defaults.UseLogTime || defaults.AddLogSrc || defaults.OldLogExt);
    TIniReg settings("Settings");
    settings.WriteBool("UseLogTime", true);
    settings.WriteBool("OldLogExt", true);
    TLogOptions o = TLogOptions::FromSettings();
    unsetenv("FALDMARK_REGISTRY");
    EXPECT_TRUE(o.UseLogTime);
    EXPECT_FALSE(o.AddLogSrc);
    EXPECT_TRUE(o.OldLogExt);
    // SaveSeriesNames is not among the switches read from the settings.
    EXPECT_FALSE(o.SaveSeriesNames);
}

TEST_F(LogMgrTest, ClosingCleansUpSupersededLogFilesOnlyWhenAsked) {
    for (bool cleanup : {true, false}) {
        TempDir folder;
        rillog::farmgen::TGenericParams params;
        params.days = 2;
        auto farm = rillog::farmgen::BuildGenericFarm(params);
        ASSERT_GT(rillog::farmgen::WriteFarm(*farm, folder.path(), rillog::farmgen::TFileLayout{}), 0);
        // A second copy of a download: one of the two covers the other whole.
        const std::vector<std::string> logs = rillog::FindFiles(folder.path(), "*.qkd");
        ASSERT_FALSE(logs.empty());
        // The duplicate is covered whole by its original, so cleanup can remove exactly one file.
        std::filesystem::copy_file(folder.file(logs.front()), folder.file("copy.qkd"));
        TLogOptions options;
        options.CleanupOnClose = cleanup;
        {
            TMyLogMgr mgr(Q(folder.path()), "gen1", {}, true, options);
            ASSERT_GT(mgr.GetWidth(), 0) << mgr.Errors().join('\n').toStdString();
        }
        // With cleanup the count returns to the generated one; without it, the copy stays.
        EXPECT_EQ(rillog::FindFiles(folder.path(), "*.qkd").size(), cleanup ? logs.size() : logs.size() + 1)
            << "cleanup on close: " << cleanup;
    }
}

TEST_F(LogMgrTest, ARelativeSiteFolderWorksAsAnAbsoluteOne) {
    rillog::farmgen::TGenericParams params;
    params.days = 1;
    auto farm = rillog::farmgen::BuildGenericFarm(params);
    ASSERT_GT(rillog::farmgen::WriteFarm(*farm, dir.path() + "farm", rillog::farmgen::TFileLayout{}), 0);
    dir.Write("farm/more/outside.csv", kOutside);
    const std::filesystem::path before = std::filesystem::current_path();
    // This loop's checks are EXPECTs, so the working directory is always restored below.
    std::filesystem::current_path(dir.path());
    for (const QString& site : {QStringLiteral("farm"), QStringLiteral("farm/"), QStringLiteral("./farm")}) {
        TMyLogMgr mgr(site, "gen1", {}, true);
        // "farm", "farm/" and "./farm" all resolve to the same absolute folder with a trailing
        // slash.
        EXPECT_EQ(mgr.Dir(), Q(dir.path() + "farm/")) << site.toStdString();
        EXPECT_TRUE(mgr.Errors().isEmpty()) << mgr.Errors().join('\n').toStdString();
        EXPECT_GT(mgr.GetWidth(), 0) << site.toStdString();
        // A line's relative path resolves against that folder, so more/ is found whatever the site
        // spelling.
        TMyLogMgr withLine(site, "gen1", {"more,*.csv,,csv"}, true);
        EXPECT_EQ(withLine.Names(), QStringList{"OUTSIDE TEMP"}) << site.toStdString();
    }
    std::filesystem::current_path(before);
}
