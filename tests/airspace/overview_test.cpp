// The overview: one row per airspace, one column per overview column, each
// cell the airspace's report value for the chosen period.
#include <gtest/gtest.h>

#include <cstdio>

#include "airspace/overview.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

const char kOverviewColumns[] =
    "[Report Columns]\n"
    "Temp_Avg=@AVE(#T)[1,C]\n"
    "Temp=@AVE(#T)[2]\n"
    "Odd=@AVE(#T)[1,C,,x]\n"
    "Max=@MAX(#T)[0,C]\n"
    "[House 2]\n"
    "ReportCols=Temp,Max\n";

// Days from `first`: H1T is the day's number from 1, H2T ten times that.
void WriteDays(SiteFixture& f, TDateTime first, int days) {
    f.WriteCsv({"H1T", "H2T"}, first, days * 96 + 1,
               [](size_t s, int r) { return std::to_string((r / 96 + 1) * (s == 0 ? 1 : 10)); });
}

}  // namespace

TEST(Overview, CellsOfEachAirspaceForThePeriodInStepWithTheColumns) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=Temp_Avg,Max\nOverview=Temp_Avg,Odd,Gone,Max\n", {"House 1 (H1)", "House 2 (H2)"},
                   kOverviewColumns);
    WriteDays(f, Day(2024, 1, 1), 20);
    TSite& site = f.Open();
    TOverview overview;
    overview.Show(site, 1);  // 7 days

    // Odd's block does not read: it is left out of the headers and the
    // cells alike, so Max's cells stay under Max.
    QStringList names;
    for (const auto& c : overview.Columns) names << c->Name;
    EXPECT_EQ(names, (QStringList{"Temp_Avg", "Max"}));
    EXPECT_TRUE(f.Logged("{Handled} Cannot find overview column Gone"));
    ASSERT_EQ(overview.Grid.Rows.size(), 3u);
    EXPECT_EQ(overview.Grid.Rows[0], (QStringList{" ", "Temp", "Max"}));
    // Days 14 to 20 of the batch (1 to 20 January); House 2 names its
    // column Temp, not Temp_Avg: an empty cell without units.
    EXPECT_EQ(overview.Grid.Rows[1], (QStringList{"House 1 ", "17.0C", "17C"}));
    EXPECT_EQ(overview.Grid.Rows[2], (QStringList{"House 2 ", "", "170C"}));
    EXPECT_EQ(overview.PeriodStart, Day(2024, 1, 14));
    EXPECT_EQ(overview.PeriodEnd, Day(2024, 1, 21));
    EXPECT_GT(overview.Age, 300);
    EXPECT_EQ(f.state.CurrentAirspace, nullptr);
    EXPECT_EQ(f.screen.busy.last(), "");  // busy ended
    EXPECT_TRUE(f.screen.busy.contains("Loading Data ..."));

    // Every view was computed: the airspaces' reports need nothing more.
    for (const auto& a : site.Airspaces)
        for (const TView& v : a->Views) EXPECT_FALSE(v.Cells.isEmpty());
    overview.Show(site, 0);
    EXPECT_EQ(overview.Grid.Rows[1][1], "20.0C");
}

TEST(Overview, WithoutOverviewColumnsTheReportColumnsAreShown) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=Max,Temp_Avg\n", {"House 1 (H1)"}, kOverviewColumns);
    // Data up to today, midnight: the figures are today's.
    WriteDays(f, Date() - 10, 10);
    TSite& site = f.Open();
    TOverview overview;
    overview.Show(site, 3);
    EXPECT_EQ(overview.Grid.Rows[0], (QStringList{" ", "Max", "Temp"}));
    EXPECT_EQ(overview.Grid.Rows[1], (QStringList{"House 1 ", "6C", "5.5C"}));
    EXPECT_EQ(overview.PeriodEnd, Date());
    EXPECT_EQ(overview.Age, 0);
    EXPECT_EQ(overview.PeriodStart, Date() - 10);  // the 30-day view, shortened to the batch

    // No overview and no report columns: an empty grid.
    SiteFixture g;
    g.WriteSiteIni("", {"House 1 (H1)"}, kOverviewColumns);
    WriteDays(g, Date() - 13, 10);
    TOverview empty;
    empty.Show(g.Open(), 0);
    EXPECT_TRUE(empty.Grid.Rows.empty());
    EXPECT_TRUE(empty.Columns.empty());
}

TEST(Overview, TheOpenSiteReadsItsDataOnceForEveryReport) {
    // The first report loads the rows of every airspace at once and the site
    // keeps them: with the data files gone, reports computed again give the
    // same cells, and so does a house's report on its own.
    SiteFixture f;
    f.WriteSiteIni("ReportCols=Temp_Avg,Max\n", {"House 1 (H1)", "House 2 (H2)"}, kOverviewColumns);
    WriteDays(f, Day(2024, 1, 1), 20);
    TSite& site = f.Open();
    TOverview overview;
    overview.Show(site, 1);
    const std::vector<QStringList> before = overview.Grid.Rows;
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[2], (QStringList{"House 2 ", "", "170C"}));

    ASSERT_EQ(std::rename((f.Folder() + "csv").c_str(), (f.Folder() + "gone").c_str()), 0);
    for (const auto& a : site.Airspaces) a->BuildViews();  // cells to compute again
    overview.Show(site, 1);
    EXPECT_EQ(overview.Grid.Rows, before);
    TAirspace& house2 = f.Airspace(1);
    house2.BuildViews();
    house2.MakeCurrent();
    house2.ComputeReport();
    EXPECT_EQ(house2.ViewCell("Max", 1), "170");

    // A site opened afresh reads the files, and finds none.
    EXPECT_THROW(f.Open(), std::exception);
}
