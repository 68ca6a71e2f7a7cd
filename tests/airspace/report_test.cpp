// The airspace report: the grid load, the daily evaluation, the view cells
// with the per-pig rule and the cell format, the grid, the grid file, model
// values and column widths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "airspace/reportswitches.h"
#include "logmgr/logmgr.h"
#include "platform/inireg.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Ten days from 1 January 2024: A is day + 1 all day, PIGS 100 but 0 on
// 6 January, W 5 in every row, S missing on 9 January.
void WriteTenDays(SiteFixture& f) {
    f.WriteCsv({"H1A", "H1PIGS", "H1W", "H1S"}, Day(2024, 1, 1), 96 * 10, [](size_t s, int r) -> std::string {
        const int day = r / 96;
        switch (s) {
            case 0: return std::to_string(day + 1);
            case 1: return day == 5 ? "0" : "100";
            case 2: return "5";
            default: return day == 8 ? "" : "2";
        }
    });
}

const char kReportColumns[] =
    "[Report Columns]\n"
    "A=@AVE(#A)[1,C,Mean of A,,,A]\n"
    "Pigs=@LAST(#PIGS)[0]\n"
    "Water_Total=@TOTAL(#W)[0,l]\n"
    "Other=@TOTAL(#W)[0,l]\n"
    "Sparse=@AVE(#S)[2]\n"
    "Dec=@MULT(@AVE(#A),1.2345)[1]\n"
    "Big=@MULT(@AVE(#A),12345.67)[1]\n"
    "Dbl=@MULT(@AVE(#A),2)[1,,,,,A]\n"
    "Half=@DIV(2,@AVE(#A))[1,,,,,a]\n";

QStringList Column(const TAirspace& a, qsizetype item) {
    QStringList cells;
    for (const TView& v : a.Views) cells << v.Cells.value(item);
    return cells;
}

}  // namespace

TEST(Report, ViewsAreMeansOfDailyValuesWithThePerPigRuleAndFiveDigits) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=A,Pigs,Water_Total,Other,Sparse,Dec,Big\n", {"House 1 (H1)"}, kReportColumns);
    WriteTenDays(f);
    f.Open();
    TAirspace& a = f.Airspace();
    // Data to 10 January 23:45: the report covers 1 to 9 January.
    ASSERT_EQ(a.BatchStart, Day(2024, 1, 1));
    ASSERT_EQ(a.BatchDays, 9);
    a.MakeCurrent();
    a.ComputeReport();
    EXPECT_EQ(f.state.NumDays, 1);  // left by the daily evaluation
    QStringList captions;
    for (const TView& v : a.Views) captions << v.Name;
    EXPECT_EQ(captions, (QStringList{"1", "7", "9", "9", "Current Batch"}));

    EXPECT_EQ(Column(a, 0), (QStringList{"9.0", "6.0", "5.0", "5.0", "5.0"}));
    EXPECT_EQ(Column(a, 1), (QStringList{"100", "86", "89", "89", "89"}));
    // Water needs a non-zero head count on every day of the period.
    EXPECT_EQ(Column(a, 2), (QStringList{"480", "N/A", "N/A", "N/A", "N/A"}));
    EXPECT_EQ(Column(a, 3), (QStringList{"480", "480", "480", "480", "480"}));
    // Other columns count a day without data as it evaluates (0 here).
    EXPECT_EQ(Column(a, 4), (QStringList{"0.00", "1.71", "1.78", "1.78", "1.78"}));
    EXPECT_EQ(Column(a, 5).first(), "11.1");       // 9 x 1.2345 = 11.1105
    EXPECT_EQ(Column(a, 6).first(), "1.1111E5");   // six digits before the point
    EXPECT_EQ(a.ReportItems[6]->WidestText, "1.1111E5");

    // Already computed: nothing changes, nothing is loaded.
    a.Views[0].Cells[0] = "kept";
    a.ComputeReport();
    EXPECT_EQ(a.Views[0].Cells[0], "kept");

    // The grid: headers, then caption and cell with the units right after it.
    const TReportGrid& grid = a.FillGrid();
    ASSERT_EQ(grid.Rows.size(), 6u);
    EXPECT_EQ(grid.Rows[0], (QStringList{"", "A", "Pigs", "Water", "Other", "Sparse", "Dec", "Big", ""}));
    EXPECT_EQ(grid.Rows[2], (QStringList{"7", "6.0C", "86", "N/Al", "480l", "1.71", "7.4", "74074.0", ""}));
    EXPECT_FALSE(ReportSwitches().ShowBatches);
}

TEST(Report, TheGridLoadFollowsTheTimeOffsetAndMarksRowsAfterTheData) {
    SiteFixture f;
    TIniReg(QStringLiteral("Settings"), f.registry).WriteInteger("GMTOffset", 2);
    f.WriteSiteIni("ReportCols=A\n", {"House 1 (H1)"}, kReportColumns);
    f.WriteCsv({"H1A"}, Day(2024, 1, 1), 96 * 5,
               [](size_t, int r) { return r == 285 ? std::string() : std::to_string(r); });
    f.Open();
    TAirspace& a = f.Airspace();
    ReportSwitches().GridFile = true;
    a.RangeStart = Day(2024, 1, 4) + 0.3;  // moved to the day boundary
    a.RangeEnd = Day(2024, 1, 7);
    a.LoadGrid(900, false, true);
    ReportSwitches().GridFile = false;

    EXPECT_EQ(a.RangeStart, Day(2024, 1, 4));
    EXPECT_EQ(f.state.NumDays, 3);
    EXPECT_EQ(f.state.RowCount, 288);
    // Logged to 5 January 23:45: a day and a quarter hour of rows after it.
    EXPECT_EQ(f.state.RowsWithData, 288 - 97);
    ASSERT_EQ(f.state.RowTimes.size(), 288u);
    EXPECT_NEAR(f.state.RowTimes[0], Day(2024, 1, 4), 1e-9);
    EXPECT_NEAR(f.state.RowTimes[1], Day(2024, 1, 4) + 1 / 96.0, 1e-9);
    // Shown at midnight, logged at 22:00 the evening before: row 280.
    TDataSeries& s = *a.SeriesList.at(0);
    ASSERT_EQ(s.Values.size(), 288u);
    EXPECT_EQ(s.Values[0], 280.0f);
    EXPECT_EQ(s.Flags[0], 1);
    EXPECT_EQ(s.Flags[5], 0);  // row 285 holds no value
    EXPECT_FALSE(s.Prepared);

    std::ifstream in(f.Folder() + "House 1 .csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 289u);
    EXPECT_EQ(lines[0], ",H1A");
    EXPECT_EQ(lines[1].substr(lines[1].rfind(',')), ",280");
    EXPECT_EQ(lines[6].substr(lines[6].rfind(',')), ",X284") << "no value: the row before's, marked";

    a.FreeSeriesData();
    EXPECT_FALSE(s.HasData());
    EXPECT_TRUE(s.Values.empty());
}

TEST(Report, ModelValuesAreMeansOverTheSameDaysOfTheBatch) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=A,Pigs,Dbl,Half\n", {"House 1 (H1)"}, kReportColumns);
    WriteTenDays(f);
    // Model day j: A = j + 1, ALow = j.  No high: 10 % above the value.
    std::string model = "Date,Time,ALow,A\n";
    for (int j = 0; j < 9; ++j)
        model += rillog::FormatIsoDate(Day(2023, 6, 1) + j) + ",00:00," + std::to_string(j) + "," + std::to_string(j + 1) + "\n";
    f.dir.Write("farm/mdldata/m.mdl", model);
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    auto mgr = f.site->SingleSourceLogMgr("mdldata,m.mdl, ,csv");
    ASSERT_GT(mgr->GetWidth(), 0);
    a.LoadModel(*mgr);

    EXPECT_TRUE(a.ModelLoaded);
    EXPECT_TRUE(a.ReportReady);
    const TReportDI& col = *a.ReportItems[0];
    EXPECT_EQ(col.ModelIndex, (std::array<int32_t, 3>{0, 1, -1}));
    EXPECT_EQ(col.ModelValues[1], (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(a.ReportItems[1]->ModelIndex, (std::array<int32_t, 3>{-1, -1, -1}));
    // View "1" is the batch's day 8, "7" days 2 to 8, the others days 0 to 8.
    const TView& day = a.Views[0];
    EXPECT_TRUE(day.HasModel);
    EXPECT_EQ(day.ModelCells[1], (QStringList{"9.00", "", "9.00", "9.00"}));
    EXPECT_EQ(day.ModelCells[0], (QStringList{"8.00", "", "8.00", "8.00"}));
    EXPECT_TRUE(day.ModelCells[2].isEmpty());
    EXPECT_EQ(a.Views[1].ModelCells[1][0], "6.00");
    EXPECT_EQ(a.Views[4].ModelCells[1][0], "5.00");
    // 9.0 against 9 (8 to 9.9), 18 above, 4.5 below.
    EXPECT_EQ(a.ModelBand(day, 0), TModelBand::Within);
    EXPECT_EQ(a.ModelBand(day, 2), TModelBand::Above);
    EXPECT_EQ(a.ModelBand(day, 3), TModelBand::Below);
    EXPECT_EQ(a.ModelBand(day, 1), TModelBand::None);
}

TEST(Report, ColumnWidthsComeFromQkuserIni) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=A,Pigs\n", {"House 1 (H1)", "House 2 (H2)"}, kReportColumns);
    f.dir.Write("farm/qkuser.ini", "[House 2]\nGridCols=100,x,30,77,88,99\n");
    WriteTenDays(f);
    f.Open();
    TAirspace& h1 = f.Airspace(0);
    EXPECT_EQ(h1.ColWidths[0], 5);  // until applied
    h1.ApplyColWidths(64, 4);
    EXPECT_EQ((std::vector<int>(h1.ColWidths.begin(), h1.ColWidths.begin() + 5)), (std::vector<int>{128, 64, 64, 64, 5}));
    TAirspace& h2 = f.Airspace(1);
    h2.ApplyColWidths(64, 4);
    EXPECT_EQ((std::vector<int>(h2.ColWidths.begin(), h2.ColWidths.begin() + 5)), (std::vector<int>{100, 64, 30, 77, 5}));
    h1.ColWidths[1] = 70;
    h1.SaveColWidths(4);
    EXPECT_EQ(f.site->UserIni->ReadString("House 1 ", "GridCols", ""), "128,70,64,64");
}

TEST(Report, AColumnWhoseParametersDoNotReadIsLeftOutAndTheLogSaysWhereItIsDefined) {
    SiteFixture f;
    f.WriteSiteIni("ReportCols=A,B\n", {"House 1 (H1)"},
                   "[Report Columns]\nA=@AVE(#A)[1,C,,,,]\nB=@AVE(#A)[1,C,,x4,,]\n");
    f.WriteCsv({"H1A"}, Day(2024, 1, 1), 96 * 2, [](size_t, int) { return std::string("1"); });
    f.Open();
    ASSERT_EQ(f.Airspace().ReportItems.size(), 1u);
    EXPECT_EQ(f.Airspace().ReportItems[0]->Name, "A");
    EXPECT_TRUE(f.Logged(Q(f.Folder()) + "site.ini [Report Columns] B, parameter 4: 'x4' is not a valid integer value"))
        << f.log.Lines().join("\n").toStdString();
}
