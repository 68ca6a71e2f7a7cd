// What the program remembers of the screen between runs.
#include "platform/storedstatus.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/inireg.h"
#include "qtprint.h"
#include "tempdir.h"

using namespace faldmark;

// The registry file is new in an empty temporary folder and so holds no values, which means every
// field shows the default TStoredStatus uses when its key is absent: an empty Date for ViewEnd
// paired with 7 for ViewDays, both panels shown, and no charts.
TEST(StoredStatus, ANewInstallationShowsReportAndOverviewForSevenDaysEndingToday) {
    TempDir dir;
    RegistryFile file(QString::fromStdString(dir.file("registry.reg")));
    TStoredStatus status(file);
    EXPECT_EQ(status.SiteName, QString());
    EXPECT_EQ(status.Airspace, QString());
    EXPECT_TRUE(status.ShowReport);
    EXPECT_TRUE(status.ShowOverview);
    EXPECT_EQ(status.ViewEnd, Date());
    EXPECT_EQ(status.ViewDays, 7);
    EXPECT_EQ(status.OverviewDays, 0);
    EXPECT_FALSE(status.IsBatch);
    EXPECT_TRUE(status.ChartList.isEmpty());
}

TEST(StoredStatus, EveryFieldSurvivesTheNextRunAndTwentyChartsAreKept) {
    TempDir dir;
    RegistryFile file(QString::fromStdString(dir.file("registry.reg")));
    {
        // The inner block matters: the status is written back only when this object is destroyed
        // at the closing brace, so the second instance on the same file reads what was set here.
        TStoredStatus status(file);
        status.SiteName = "Demo1";
        status.Airspace = "House 1";
        status.ShowReport = false;
        status.ShowOverview = false;
        status.ViewEnd = -1;
        status.ViewDays = 14;
        status.OverviewDays = 2;
        status.IsBatch = true;
        // Twenty-five charts go in but only 20 come back, "Chart, 0" first and "Chart, 19" last,
        // so the first twenty are kept in order; the comma inside each name must not split it into
        // two entries.
        for (int i = 0; i < 25; ++i) status.ChartList << QStringLiteral("Chart, %1").arg(i);
    }  // saved when freed
    TStoredStatus next(file);
    EXPECT_EQ(next.SiteName, QStringLiteral("Demo1"));
    EXPECT_EQ(next.Airspace, QStringLiteral("House 1"));
    EXPECT_FALSE(next.ShowReport);
    EXPECT_FALSE(next.ShowOverview);
    EXPECT_EQ(next.ViewEnd, -1.0);
    EXPECT_EQ(next.ViewDays, 14);
    EXPECT_EQ(next.OverviewDays, 2);
    EXPECT_TRUE(next.IsBatch);
    ASSERT_EQ(next.ChartList.size(), 20);
    EXPECT_EQ(next.ChartList.first(), QStringLiteral("Chart, 0"));
    EXPECT_EQ(next.ChartList.last(), QStringLiteral("Chart, 19"));
    // Stored as the types the settings store gives them.
    TIniReg settings("Settings", file);
    // The default 7 could only come back if the key were missing, so reading 0 shows ShowReport
    // was written as an integer; ViewEnd likewise reads back as a float.
    EXPECT_EQ(settings.ReadInteger("ShowReport", 7), 0);
    EXPECT_EQ(settings.ReadFloat("ViewEnd", 0), -1.0);
}

TEST(StoredStatus, AValueOfAnotherTypeStopsTheStart) {
    TempDir dir;
    RegistryFile file(QString::fromStdString(dir.file("registry.reg")));
    // A string stored where the integer ViewDays is expected makes the constructor throw
    // RegistryError instead of falling back to the default of 7.
    TIniReg("Settings", file).WriteString("ViewDays", "7");
    EXPECT_THROW(TStoredStatus status(file), RegistryError);
}
