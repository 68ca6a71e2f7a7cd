// A chart group of an airspace: its chart list and data items, the range it
// opens with, the chart set built from it and its series filled from the
// loaded grid.
#include <gtest/gtest.h>

#include <cmath>

#include "charts/chartgroup.h"
#include "charts/chartset.h"
#include "logmgr/logmgr.h"
#include "platform/error.h"
#include "platform/storedstatus.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Ten days from 1 January 2024 in quarter hours: T is the day number plus
// the row of the day / 100, RH 60 (missing on 5 January), WD the wind, H ten
// times the day number (missing on 5 January).
void WriteTenDays(SiteFixture& f) {
    f.WriteCsv({"T", "RH", "WD", "H"}, Day(2024, 1, 1), 96 * 10, [](size_t s, int r) -> std::string {
        const int day = r / 96 + 1;
        switch (s) {
            case 0: return std::to_string(day) + "." + (r % 96 < 10 ? "0" : "") + std::to_string(r % 96);
            case 1: return day == 5 ? "" : "60";
            case 2: return r % 2 ? "350" : "10";
            default: return day == 5 ? "" : std::to_string(10 * day);
        }
    });
}

const char kCharts[] =
    "[Barn]\n"
    "Weight=abc\n"
    "[Climate]\n"
    "Temps=Temperature,C,Humidity,%,60(TempIn,RH,TempOut)\n"
    "RightOnly=NoTitle,C,Humidity,%,40(RH,RH2)\n"
    "Missing=Temp,C,,,20(Nowhere,TempIn)\n"
    "Dropped=Temp,C,,,20(Broken,RH,TempIn,RH)\n"
    "[ClimateTitle]\n"
    "Temps=House climate\n"
    "[Weather]\n"
    "Wind=Direction,deg,NoTitle,,100,0,360(WindDir)\n"
    "[Faulty]\n"
    "Heavy=Weight,kg,,,100(Heavy)\n"
    "[Gaps]\n"
    "Level=Level,m,,,100(HLine,HBars,HPoints,HLow,HDay)\n"
    "[Damaged]\n"
    "Scaled=Temperature,C,,,30,,sixty(TempIn)\n"
    "Tall=Temperature,C,,,500(TempIn)\n"
    "Kinds=Temperature,C,,,40(TempIn,BadKind,BadColour,RH)\n"
    "[Chart Series]\n"
    "TempIn=#T[0,2,Left,4]\n"
    "RH=#RH[1,1,Right,10]\n"
    "RH2=#RH[1,1,Right,10]\n"
    "Broken=@NOSUCH(#T)[0,1,Left,1]\n"
    "WindDir=#WD[2,12,Left,1,GF_DODIRECTION]\n"
    "Heavy=@MULT(#T,~Weight)[0,1,Left,1]\n"
    "HLine=#H[0,1,Left,1]\n"
    "HBars=#H[1,1,Left,2]\n"
    "HPoints=#H[2,2,Left,3]\n"
    "HLow=@MIN(#H)[0,1,Left,4]\n"
    "HDay=@DAILYTOT(#H)[1,1,Left,5]\n"
    "BadKind=#T[line,1,Left,4]\n"
    "BadColour=#T[0,1,Left,-3]\n";

class ChartGroupTest : public ::testing::Test {
protected:
    ChartGroupTest() {
        f.WriteSiteIni("Charts=Climate,Weather,Faulty,Gaps,Damaged\n", {"Barn"}, kCharts);
        // TempOut only in the shared templates file.
        f.dir.Write("qkt.dat", "[Chart Series]\nTempOut=@MULT(#T,2)[0,3,Left,103]\n");
        WriteTenDays(f);
        f.Open(&templates);
    }
    TAirspace& Barn() { return f.Airspace(); }
    QStringList Lines() {
        QStringList lines;
        for (const TChartLine& l : Barn().ChartLines)
            lines << (l.Item ? l.Item->Name + QStringLiteral(": ") + l.Text : l.Text);
        return lines;
    }

    SiteFixture f;
    TIniFile templates{Q(f.dir.file("qkt.dat"))};
};

}  // namespace

TEST_F(ChartGroupTest, ChartListKeepsLeftFirstAndStopsAtAMissingSeries) {
    EXPECT_EQ(LoadChartGroup(Barn(), "Climate"), 5);
    EXPECT_EQ(Lines(), (QStringList{
                           "Climate,Temps",
                           "TempIn: 0,2,Left,4",
                           "RH: 1,1,Right,10",
                           "TempOut: 0,3,Left,103",  // from the templates file
                           // RightOnly: both series on the right, no chart at all.
                           // Missing: its first series has no definition, so nothing after it either.
                           "Climate,Dropped",  // Broken does not parse; RH before TempIn goes
                           "TempIn: 0,2,Left,4",
                           "RH: 1,1,Right,10",
                       }));
    EXPECT_TRUE(f.Logged("{Handled} Cannot create chart series Nowhere. Series not found in " +
                         Q(f.dir.file("qkt.dat"))));
    EXPECT_EQ(Barn().ChartItems.size(), 5u);

    // Loading another group replaces the list and the items.
    EXPECT_EQ(LoadChartGroup(Barn(), "Weather"), 1);
    EXPECT_EQ(Lines(), (QStringList{"Weather,Wind", "WindDir: 2,12,Left,1,GF_DODIRECTION"}));
    EXPECT_EQ(LoadChartGroup(Barn(), "NoSuchGroup"), 0);
    EXPECT_TRUE(Barn().ChartLines.empty());
}

TEST(ChartOpeningRange, StoredEndSpanAndTheFiftyDayCap) {
    const TDateTime lastLogged = Day(2024, 1, 10) + 5.0 / 24;  // 10 January 05:00
    const TDateTime six = 0.25;
    const struct {
        const char* what;
        TDateTime storedEnd;
        int days;
        TDateTime dayStart;
        TDateTime start, end;
    } cases[] = {
        {"-1: the last logged day shown whole", -1, 7, 0, Day(2024, 1, 4), Day(2024, 1, 11)},
        {"0: up to the last logged day", 0, 7, 0, Day(2024, 1, 3), Day(2024, 1, 10)},
        // An end after the data (a go-to period up to today) shows the last
        // logged day whole, as -1 does.
        {"later than the data", Day(2024, 2, 1), 7, 0, Day(2024, 1, 4), Day(2024, 1, 11)},
        {"the day after the last logged day", Day(2024, 1, 11), 2, 0, Day(2024, 1, 9), Day(2024, 1, 11)},
        // A span that is no number of days opens the default span.
        {"no span", -1, 0, 0, Day(2024, 1, 4), Day(2024, 1, 11)},
        {"a negative span", Day(2024, 1, 6), -3, 0, Day(2023, 12, 30), Day(2024, 1, 6)},
        {"a stored day", Day(2024, 1, 6) + 0.5, 2, 0, Day(2024, 1, 4), Day(2024, 1, 6)},
        {"day start 06:00", -1, 1, six, Day(2024, 1, 10) + six, Day(2024, 1, 11) + six},
        {"60 days open 50", -1, 60, 0, Day(2024, 1, 11) - 50, Day(2024, 1, 11)},
        {"50 days stay", -1, 50, 0, Day(2024, 1, 11) - 50, Day(2024, 1, 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TChartRange r = ChartOpeningRange(c.storedEnd, c.days, lastLogged, c.dayStart);
        EXPECT_DOUBLE_EQ(r.Start, c.start);
        EXPECT_DOUBLE_EQ(r.End, c.end);
    }
}

TEST(ChartRangeEnding, GivenOrDefaultEndSpanTheFiftyDayCapAndTheLoggedData) {
    const TDateTime firstLogged = Day(2023, 12, 1) + 0.5;  // 1 December 12:00
    const TDateTime lastLogged = Day(2024, 1, 10) + 23.75 / 24;  // 10 January 23:45
    const TDateTime none = -1;
    const struct {
        const char* what;
        TDateTime endDay;  // none: no --end
        int days;
        TDateTime dayStart;
        TDateTime start, end;
        bool moved;
    } cases[] = {
        {"an end day: the days before it", Day(2024, 1, 11), 2, 0, Day(2024, 1, 9), Day(2024, 1, 11), false},
        {"no end: the last logged day shown whole", none, 7, 0, Day(2024, 1, 4), Day(2024, 1, 11), false},
        {"an end day past the data: the latest data", Day(2024, 3, 1), 1, 0, Day(2024, 1, 10), Day(2024, 1, 11), true},
        {"a day past the data", Day(2024, 1, 12), 2, 0, Day(2024, 1, 9), Day(2024, 1, 11), true},
        {"year 1: the first logged days", Day(1, 1, 1), 3, 0, Day(2023, 12, 1), Day(2023, 12, 4), true},
        {"a range reaching before the data", Day(2023, 12, 3), 7, 0, Day(2023, 12, 1), Day(2023, 12, 8), true},
        {"a time in the end day counts as the day", Day(2024, 1, 5) + 0.5, 1, 0, Day(2024, 1, 4), Day(2024, 1, 5), false},
        {"more than 50 days", none, 60, 0, Day(2024, 1, 11) - 50, Day(2024, 1, 11), false},
        {"no days at all gives one", Day(2024, 1, 5), 0, 0, Day(2024, 1, 4), Day(2024, 1, 5), false},
        {"the day starts at six", Day(2024, 1, 5), 2, 0.25, Day(2024, 1, 3) + 0.25, Day(2024, 1, 5) + 0.25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TDateTime> end = c.endDay == none ? std::nullopt : std::optional<TDateTime>(c.endDay);
        const TChartRange r = ChartRangeEnding(end, c.days, firstLogged, lastLogged, c.dayStart);
        EXPECT_DOUBLE_EQ(r.Start, c.start);
        EXPECT_DOUBLE_EQ(r.End, c.end);
        EXPECT_EQ(r.Moved, c.moved);
    }
}

TEST_F(ChartGroupTest, OpeningFillsTheSeriesWithGapsAfterTheData) {
    TStoredStatus status(f.registry);
    status.ViewEnd = -1;
    status.ViewDays = 3;
    status.IsBatch = true;
    const auto set = OpenChartGroup(Barn(), "Climate", status);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Caption, "Farm Barn");
    EXPECT_TRUE(set->Batch);
    EXPECT_DOUBLE_EQ(set->StartDate, Day(2024, 1, 8));
    EXPECT_DOUBLE_EQ(Barn().RangeEnd, Day(2024, 1, 11));
    ASSERT_EQ(set->Charts.size(), 2u);
    const TChartModel& temps = *set->Charts[0];
    EXPECT_EQ(temps.Place.Chart, "Temps");
    EXPECT_EQ(temps.Params.Title, "House climate");
    EXPECT_EQ(temps.Params.HeightPercent, 60);
    EXPECT_TRUE(temps.HasLeftSeries);
    EXPECT_TRUE(temps.HasRightSeries);
    ASSERT_EQ(temps.Series.size(), 3u);
    EXPECT_EQ(temps.FirstSeries(true)->Title, "RH");

    EXPECT_EQ(f.state.RowCount, 288);
    EXPECT_EQ(set->DateAxisMin, 0);
    EXPECT_EQ(set->DateAxisMax, 287);
    const TChartSeries& in = *temps.Series[0];
    const TChartSeries& out = *temps.Series[2];
    ASSERT_EQ(in.Points.size(), 288u);
    EXPECT_FLOAT_EQ(in.Points[0], 8.0);
    EXPECT_FLOAT_EQ(in.Points[95], 8.95);
    EXPECT_FLOAT_EQ(in.Points[96 + 40], 9.40);
    EXPECT_FLOAT_EQ(out.Points[96 + 40], 18.80);
    // The rows after the last logged time are gaps.
    const int withData = f.state.RowsWithData;
    ASSERT_LT(withData, 288);
    EXPECT_FALSE(TChartSeries::IsNull(in.Points[withData - 1]));
    for (int r = withData; r < 288; ++r) EXPECT_TRUE(TChartSeries::IsNull(in.Points[r])) << r;
    // Automatic axes follow the data; the right one its own series.
    EXPECT_FLOAT_EQ(temps.LeftAxis.Min, 8.0);
    EXPECT_FLOAT_EQ(temps.LeftAxis.Max, 2 * in.Points[withData - 1]);
    EXPECT_FLOAT_EQ(temps.RightAxis.Min, 60);
    EXPECT_FLOAT_EQ(temps.RightAxis.Max, 60);
    // The raw rows are freed once the series hold the points.
    for (const auto& s : Barn().SeriesList) EXPECT_FALSE(s->HasData()) << s->Name;
}

TEST_F(ChartGroupTest, AChartWithoutRightSeriesMirrorsTheLeftAxis) {
    TStoredStatus status(f.registry);
    status.ViewEnd = Day(2024, 1, 3);
    status.ViewDays = 2;
    const auto set = OpenChartGroup(Barn(), "Weather", status);
    ASSERT_TRUE(set);
    TChartModel& wind = *set->Charts[0];
    EXPECT_FALSE(wind.HasRightSeries);
    EXPECT_EQ(wind.Series[0]->Format.Marker, TSeriesFormat::Special::Direction);
    // Fixed by the parameters at 0 ... 360; the right axis shows the same.
    EXPECT_EQ(wind.LeftAxis.Min, 0);
    EXPECT_EQ(wind.LeftAxis.Max, 360);
    EXPECT_EQ(wind.RightAxis.Min, 0);
    EXPECT_EQ(wind.RightAxis.Max, 360);
}

TEST_F(ChartGroupTest, GroupsThatCannotOpenAndFailuresThatNameTheSeries) {
    TStoredStatus status(f.registry);
    status.ViewEnd = -1;
    status.ViewDays = 2;
    EXPECT_FALSE(OpenChartGroup(Barn(), "Temps", status));  // not a group of the airspace
    f.dir.Write("farm/site.ini", "");  // keeps the open site's definitions: the INI is read anew
    EXPECT_FALSE(OpenChartGroup(Barn(), "Climate", status));  // no series any more

    f.WriteSiteIni("Charts=Climate,Weather,Faulty,Gaps,Damaged\n", {"Barn"}, kCharts);
    try {
        OpenChartGroup(Barn(), "Faulty", status);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Heavy: 'abc' is not a valid floating point value (property Weight)");
    }

    // A chart whose series are all on the right axis cannot be built.
    LoadChartGroup(Barn(), "Weather");
    Barn().ChartLines[1].Text = "0,1,Right,1";
    try {
        TChartSet set(Barn(), false, 0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Weather (Wind) - chart must have left axis associated series");
    }
}

namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// Every row of each day of a series: the day's value, or a null point.
void ExpectDays(const TChartSeries& s, const std::vector<double>& days) {
    ASSERT_EQ(s.Points.size(), days.size() * 96) << s.Title.toStdString();
    for (size_t r = 0; r < s.Points.size(); ++r) {
        const double expected = days[r / 96];
        if (std::isnan(expected))
            EXPECT_TRUE(TChartSeries::IsNull(s.Points[r])) << s.Title.toStdString() << " row " << r << ": " << s.Points[r];
        else
            EXPECT_FLOAT_EQ(s.Points[r], expected) << s.Title.toStdString() << " row " << r;
    }
}

}  // namespace

TEST_F(ChartGroupTest, RowsWithNothingLoggedAreGapsInEverySeriesKindAndAggregatesPassThemBy) {
    // H is not logged on 5 January: the grid holds 4 January's last value
    // there, or 0 when the range begins that day.
    const struct {
        const char* what;
        int days;
        std::vector<double> line, lowest, daily;
        double axisMin;
    } cases[] = {
        {"4 to 6 January", 3, {40, kNull, 60}, {40, 40, 40}, {3840, kNull, 5760}, 40},
        {"5 and 6 January", 2, {kNull, 60}, {60, 60}, {kNull, 5760}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStoredStatus status(f.registry);
        status.ViewEnd = Day(2024, 1, 7);
        status.ViewDays = c.days;
        const auto set = OpenChartGroup(Barn(), "Gaps", status);
        ASSERT_TRUE(set);
        const TChartModel& level = *set->Charts[0];
        ASSERT_EQ(level.Series.size(), 5u);
        for (size_t k = 0; k < 3; ++k) ExpectDays(*level.Series[k], c.line);  // line, bars, points
        ExpectDays(*level.Series[3], c.lowest);
        ExpectDays(*level.Series[4], c.daily);
        EXPECT_FLOAT_EQ(level.LeftAxis.Min, c.axisMin);
        EXPECT_FLOAT_EQ(level.LeftAxis.Max, 5760);
    }
}

TEST_F(ChartGroupTest, DamagedDefinitionsAreLeftOutWithMessagesNamingChartSeriesAndFile) {
    TStoredStatus status(f.registry);
    status.ViewEnd = -1;
    status.ViewDays = 2;
    const auto set = OpenChartGroup(Barn(), "Damaged", status);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Problems,
              (QStringList{
                  "Chart Damaged/Kinds, series BadKind in site.ini: 'line' is not a whole number for the series "
                  "kind; the series is left out",
                  "Chart Damaged/Kinds, series BadColour in site.ini: -3 is not a valid colour code; the series is "
                  "left out",
                  "Chart Damaged/Scaled in site.ini: 'sixty' is not a number for the value-axis maximum",
                  "Chart Damaged/Tall in site.ini: the height 500 is not a percentage from 1 to 100",
              }));
    for (const QString& p : set->Problems) EXPECT_TRUE(f.Logged("{Handled} " + p)) << p.toStdString();
    ASSERT_EQ(set->Charts.size(), 3u);
    // The damaged field is left out: an automatic maximum, a shared height.
    const TChartModel& scaled = *set->Charts[0];
    EXPECT_EQ(scaled.Params.HeightPercent, 30);
    EXPECT_FALSE(scaled.Params.Left.Max);
    EXPECT_TRUE(scaled.LeftAxis.AutoMax);
    EXPECT_EQ(set->Charts[1]->Params.HeightPercent, 0);
    const TChartModel& kinds = *set->Charts[2];
    ASSERT_EQ(kinds.Series.size(), 2u);
    EXPECT_EQ(kinds.Series[0]->Title, "TempIn");
    EXPECT_EQ(kinds.Series[1]->Title, "RH");
}

TEST_F(ChartGroupTest, ADamagedOverrideInQkuserIniOpensTheChartWithSiteIniSettingsUntilRestored) {
    TIniFile& user = *Barn().Site().UserIni;
    user.WriteString("Climate", "Temps", "Temperature,C,Humidity,%,60,,sixty");
    user.WriteString("Climate", "Dropped", "Temp,K,,,20,5,25");
    TStoredStatus status(f.registry);
    status.ViewEnd = -1;
    status.ViewDays = 2;
    const auto set = OpenChartGroup(Barn(), "Climate", status);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Problems, QStringList{"Chart Climate/Temps in qkuser.ini: 'sixty' is not a number for the "
                                         "value-axis maximum; the chart shows its site.ini settings until Save "
                                         "Chart or Restore Chart replaces that line"});
    TChartModel& temps = *set->Charts[0];
    EXPECT_TRUE(temps.LeftAxis.AutoMax);
    EXPECT_EQ(temps.Params.LeftUnits, "C");
    // The other chart keeps its sound override; the damaged line stays in
    // the file until the user replaces it.
    EXPECT_EQ(set->Charts[1]->Params.LeftUnits, "K");
    EXPECT_EQ(set->Charts[1]->LeftAxis.Max, 25);
    EXPECT_EQ(user.ReadString("Climate", "Temps", QString()), "Temperature,C,Humidity,%,60,,sixty");

    temps.LoadParams(*Barn().Site().SiteIni, user, true);
    EXPECT_TRUE(temps.Problems.isEmpty());
    EXPECT_FALSE(user.ValueExists("Climate", "Temps"));
    EXPECT_EQ(user.ReadString("Climate", "Dropped", QString()), "Temp,K,,,20,5,25");
}
