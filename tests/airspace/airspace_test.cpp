// Creating an airspace: name and code, report columns from site.ini or the
// templates, the day start, the last day, the batch start, chart groups and
// the views.
#include <gtest/gtest.h>

#include "airspace/daytime.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

std::string Constant(size_t, int) { return "1"; }

}  // namespace

TEST(Airspace, NameCodeAndReportColumnsFromSiteIniOrTemplates) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=Temp,Missing, Broken,Bad,Table,,Tmpl,Prop\n",
                   {"House 1 (H1)", "House 2(h2)", "Store"},
                   "[House 1 ]\nReportCols=Temp\n"
                   "[Report Columns]\n"
                   "Temp=@AVE(#TEMP)[1,C,Mean temperature]\n"
                   "Broken=@AVE(#TEMP)[2,,,x]\n"
                   "Bad=@SUM(\n"
                   "Table=%NOSUCH\n"
                   "Prop=@MULT(#TEMP,~Factor,~Factor)\n");
    f.dir.Write("farm/qkt.dat", "[Report Columns]\nTmpl=@TOTAL(^#WATER)[0,l]\nTemp=ignored\n");
    f.WriteCsv({"H1TEMP", "H2TEMP", "H2WATER"}, Day(2024, 1, 1), 96 * 3, Constant);
    TSite& site = f.Open();
    ASSERT_EQ(site.Airspaces.size(), 3u);

    TAirspace& h1 = f.Airspace(0);
    EXPECT_EQ(h1.Name, "House 1 ");  // the blank before the parenthesis stays
    EXPECT_EQ(h1.Code, "H1");
    EXPECT_EQ(h1.ReportCols, QStringList{"Temp"});
    ASSERT_EQ(h1.ReportItems.size(), 1u);
    EXPECT_EQ(h1.ReportItems[0]->Units, "C");
    EXPECT_EQ(h1.ReportItems[0]->Description, "Mean temperature");

    TAirspace& h2 = f.Airspace(1);
    EXPECT_EQ(h2.Name, "House 2");
    EXPECT_EQ(h2.Code, "H2");
    EXPECT_EQ(h2.ReportCols, (QStringList{"Temp", "Missing", "Broken", "Bad", "Table", "", "Tmpl", "Prop"}));
    QStringList items;
    for (const auto& item : h2.ReportItems) items << item->Name;
    // A missing definition is logged; a broken block and a table of a series
    // the site lacks are left out and logged with where they are defined; an
    // unusable expression is left out.
    EXPECT_EQ(items, (QStringList{"Temp", "Tmpl", "Prop"}));
    EXPECT_TRUE(f.Logged("{Handled} Cannot find report column Missing"));
    EXPECT_TRUE(f.Logged("{Handled} " + Q(f.Folder()) +
                         "site.ini [Report Columns] Broken, parameter 4: 'x' is not a valid integer value"));
    EXPECT_TRUE(f.Logged("site.ini [Report Columns] Table, "));
    EXPECT_TRUE(f.screen.messages.isEmpty());
    QStringList series;
    for (const auto& s : h2.SeriesList) series << QString::fromStdString(s->Name);
    EXPECT_EQ(series, (QStringList{"H2TEMP", "H2WATER"}));
    EXPECT_EQ(h2.PropertyNames, QStringList{"Factor"});

    TAirspace& store = f.Airspace(2);
    EXPECT_EQ(store.Name, "Store");
    EXPECT_EQ(store.Code, "");
    EXPECT_EQ(store.ChartGroups, QStringList{"Charts1"});
    EXPECT_EQ(f.screen.busy.first(), "Creating Airspaces ...");
}

TEST(Airspace, DayStartLastDayAndChartGroups) {
    struct Case {
        const char* setStart;
        int lastHour, lastMinute;    // the last logged row on 10 January
        TDateTime lastDay;           // expected
    } cases[] = {
        {"06:00", 5, 0, Day(2024, 1, 9) + 0.25},   // before the day start: the day before
        {"06:00", 6, 0, Day(2024, 1, 10) + 0.25},  // exactly at it
        {"00:00", 23, 45, Day(2024, 1, 10)},
        {"soon", 5, 0, Day(2024, 1, 10)},  // unreadable: midnight
        {"07:10", 7, 15, Day(2024, 1, 10) + (7 * 60 + 10) / 1440.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setStart);
        SiteFixture f;
        f.WriteSiteIni(std::string("SetStart=") + c.setStart + "\nCharts=Climate, Water\n", {"House (H1)"},
                       "[House]\nCharts=\n");
        f.WriteCsv({"H1TEMP"}, Day(2024, 1, 1), 9 * 96 + c.lastHour * 4 + c.lastMinute / 15 + 1, Constant);
        f.Open();
        TAirspace& a = f.Airspace();
        EXPECT_NEAR(a.LastDay, c.lastDay, 1e-9);
        EXPECT_EQ(a.ChartGroups, (QStringList{"Climate", "Water"}));
    }
}

TEST(Airspace, BatchStartAndViews) {
    SiteFixture f;
    // Data from 1 January 10:00 to 10 January 23:45.
    f.WriteSiteIni("BatchType=Flock\nReportCols=T\n", {"House 1 (H1)", "House 2 (H2)", "House 3 (H3)"},
                   "[Report Columns]\nT=@AVE(#TEMP)\n");
    f.dir.Write("farm/qkuser.ini", "[House 2]\nLiveBatchStart=" + std::to_string(static_cast<int>(Day(2024, 1, 7))) +
                                       "\n[House 3]\nLiveBatchStart=" +
                                       std::to_string(static_cast<int>(Day(2023, 12, 1))) + "\n");
    f.WriteCsv({"H1TEMP"}, Day(2024, 1, 1) + 10 / 24.0, 96 * 10 - 40, Constant);
    f.Open();

    // By default 30 days before the last day, but never before the data:
    // the first day boundary after the first logged time.
    TAirspace& h1 = f.Airspace(0);
    EXPECT_EQ(h1.LastDay, Day(2024, 1, 10));
    EXPECT_EQ(h1.BatchStart, Day(2024, 1, 2));
    EXPECT_EQ(h1.BatchDays, 8);
    EXPECT_EQ(f.Airspace(2).BatchStart, Day(2024, 1, 2));

    // Started 3 days before the last day: the periods shrink to the batch.
    TAirspace& h2 = f.Airspace(1);
    EXPECT_EQ(h2.BatchStart, Day(2024, 1, 7));
    ASSERT_EQ(h2.Views.size(), 5u);
    QStringList captions;
    for (const TView& v : h2.Views) captions << v.Name;
    EXPECT_EQ(captions, (QStringList{"1", "3", "3", "3", "Current Flock"}));
    EXPECT_EQ(h2.Views[0].Start, Day(2024, 1, 9));
    EXPECT_EQ(h2.Views[1].Start, Day(2024, 1, 7));
    EXPECT_EQ(h2.Views[4].Kind, TView::kCurrentBatch);
    for (const TView& v : h2.Views) EXPECT_EQ(v.End, Day(2024, 1, 10));

    // The batch start set before the data: moved to the data's first day
    // boundary, which is what qkuser.ini keeps.
    h2.ChangeBatchStart(Day(2023, 11, 5));
    EXPECT_EQ(h2.BatchStart, Day(2024, 1, 2));
    EXPECT_EQ(f.site->UserIni->ReadInteger("House 2", "LiveBatchStart", 0), static_cast<int>(Day(2024, 1, 2)));
    EXPECT_TRUE(h2.ReportReady);
    EXPECT_EQ(h2.Views[3].Name, "8");
}

TEST(Airspace, AViewCellIsFoundByTheColumnsFullName) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=Temp_Avg,Temp\n", {"House 1 (H1)"},
                   "[Report Columns]\nTemp_Avg=@AVE(#TEMP)[2]\nTemp=@MAX(#TEMP)[2]\n");
    f.WriteCsv({"H1TEMP"}, Day(2024, 1, 1), 96 * 5, [](size_t, int r) { return std::to_string(r % 96); });
    f.Open();
    TAirspace& a = f.Airspace();
    a.ComputeReport();
    EXPECT_EQ(a.ViewCell("Temp_Avg", 0), "47.50");
    EXPECT_EQ(a.ViewCell("Temp", 0), "95.00");
    EXPECT_EQ(a.ViewCell("Temp_Max", 0), "");
    EXPECT_EQ(a.ViewCell("Temp", 9), "");
}
