// The go-to command and the download switches, read from command lines.
#include "shell/gotocommand.h"

#include <gtest/gtest.h>

#include "platform/commandline.h"
#include "qtprint.h"
#include "shell/downloadswitches.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

constexpr int kToday = 45300;

}  // namespace

TEST(GotoCommand, ReadsSiteAirspaceChartAndPeriod) {
    struct Case {
        const char* text;
        const char* site;
        const char* airspace;
        const char* chart;
        double viewEnd;
        int viewDays;
    } cases[] = {
        // Fewer than four fields: seven days up to the last logged time.
        {"/opt/faldmark -GDemo1,House1,Temps", "Demo1", "House1", "Temps", 0, 7},
        {"faldmark -G Demo1", "Demo1", "", "", 0, 7},
        // First and last day: the days from the first to the last, both
        // shown whole: the range ends at the start of the day after the last.
        {"faldmark -GDemo1,House1,Temps,45200,45210", "Demo1", "House1", "Temps", 45211, 11},
        // Only the first day: up to today, whole (opening moves an end after
        // the data to the day after the last logged day).
        {"faldmark -GDemo1,House1,Temps,45294", "Demo1", "House1", "Temps", 45301, 7},
        {"faldmark -GDemo1,H,C,45290,45300", "Demo1", "H", "C", 45301, 11},
        // A first day after the last gives one day.
        {"faldmark -GDemo1,H,C,45220,45210", "Demo1", "H", "C", 45211, 1},
        // A day that is not a number: the first day stays 0 (all days up to
        // the last), the last day stays today.
        {"faldmark -GDemo1,H,C,soon,45210", "Demo1", "H", "C", 45211, 45210},
        {"faldmark -GDemo1,H,C,45200,later", "Demo1", "H", "C", 45301, 101},
        // Quoted and bracketed forms; inside brackets names may be quoted.
        {"faldmark -G\"Demo1,House1,Temps\" -P", "Demo1", "House1", "Temps", 0, 7},
        {"faldmark -G(Demo1,\"House 1\",Temps,45200,45210) -P", "Demo1", "House 1", "Temps", 45211, 11},
        // Blanks end unquoted fields, as in all comma text: "Temps" becomes
        // the first day, which is no number.
        {"faldmark -GDemo1,House 1,Temps", "Demo1", "House", "1", kToday + 1, kToday},
        // Without -G the whole text holds the go-to fields.
        {"Demo1,House1", "Demo1", "House1", "", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TGotoCommand cmd = ParseGotoCommand(QString::fromUtf8(c.text), kToday);
        EXPECT_EQ(cmd.Site, QString::fromUtf8(c.site));
        EXPECT_EQ(cmd.Airspace, QString::fromUtf8(c.airspace));
        EXPECT_EQ(cmd.Chart, QString::fromUtf8(c.chart));
        EXPECT_EQ(cmd.ViewEnd, c.viewEnd);
        EXPECT_EQ(cmd.ViewDays, c.viewDays);
    }
}

TEST(DownloadSwitches, LettersAfterDashDAreReadUpToTheFirstOther) {
    struct Case {
        const char* text;
        int flags;
    } cases[] = {
        {"faldmark Demo1", 0},
        {"faldmark -D", TDownloadSelection::kSelected},
        {"faldmark -DA", TDownloadSelection::kSelected | TDownloadSelection::kAllSites},
        {"faldmark -DAX", TDownloadSelection::kSelected | TDownloadSelection::kAllSites | TDownloadSelection::kExitAfterwards},
        // A repeated letter is the same bit; S adds nothing to the default.
        {"faldmark -DSS", TDownloadSelection::kSelected},
        // Scanning stops at the first other character (here a lower-case x).
        {"faldmark -DAxX", TDownloadSelection::kSelected | TDownloadSelection::kAllSites},
        {"faldmark -D X", TDownloadSelection::kSelected},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDownloadSwitches(QString::fromUtf8(c.text), QString::fromStdString(dir.path())).Flags, c.flags);
    }
}

TEST(DownloadSwitches, FReadsTheSiteListFromAdlDatWhenItIsThere) {
    TempDir dir;
    const QString logDir = QString::fromStdString(dir.path());
    TDownloadSelection none = ParseDownloadSwitches(QStringLiteral("faldmark -DFX"), logDir);
    EXPECT_TRUE(none.Has(TDownloadSelection::kFileList));
    EXPECT_TRUE(none.ListedSites.isEmpty());

    dir.Write("adl.dat", "Demo1\r\n  Ballymena  \r\n\r\nfarm 3\r\n");
    TDownloadSelection listed = ParseDownloadSwitches(QStringLiteral("faldmark -DFX"), logDir);
    EXPECT_EQ(listed.Flags, TDownloadSelection::kSelected | TDownloadSelection::kFileList | TDownloadSelection::kExitAfterwards);
    EXPECT_EQ(listed.ListedSites, (QStringList{"Demo1", "Ballymena", "farm 3"}));
    // Without F the list is not read.
    EXPECT_TRUE(ParseDownloadSwitches(QStringLiteral("faldmark -DA"), logDir).ListedSites.isEmpty());
}

TEST(CommandLine, SwitchesAreFoundInTheJoinedLineAndDiagnosticsInTheFirstArgument) {
    TCommandLine line({"/usr/bin/faldmark", "Ballymena", "House 1", "-P", "-2"});
    EXPECT_EQ(line.Text(), QStringLiteral("/usr/bin/faldmark Ballymena House 1 -P -2"));
    EXPECT_EQ(line.Argument(1), QStringLiteral("Ballymena"));
    EXPECT_EQ(line.Argument(7), QString());
    EXPECT_TRUE(line.HasPrint());
    EXPECT_TRUE(line.HasI2S());
    EXPECT_FALSE(line.HasGoto());
    EXPECT_FALSE(line.HasDownload());
    EXPECT_TRUE(line.WantsSeriesNames());  // "Ballymena" holds an "l"
    EXPECT_FALSE(line.WantsGridDump());
    // Switches are case-sensitive.
    EXPECT_FALSE(TCommandLine({"faldmark", "-g", "-d", "-p"}).HasGoto());
    EXPECT_TRUE(TCommandLine({"faldmark", "xfarm"}).WantsGridDump());
    EXPECT_FALSE(TCommandLine({"faldmark", "Xfarm"}).WantsGridDump());

    TCommandLine longLine({"faldmark", QString(2000, u'a')});
    EXPECT_EQ(longLine.HandOverText().size(), TCommandLine::kMaxHandOver);
    EXPECT_TRUE(longLine.HandOverText().startsWith(QStringLiteral("faldmark aaa")));
}
