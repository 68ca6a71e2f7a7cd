// The chart view's date range: paging, zooming and picking dates, keeping
// the range within the logged data, reloading the grid when the range
// leaves it, the stored range; the date axis's labels and step; the value
// axes' shift and zoom and their saving; the read-out texts.
#include <gtest/gtest.h>

#include <memory>

#include "charts/chartgroup.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "charts/readouts.h"
#include "platform/error.h"
#include "platform/storedstatus.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Thirty days from 1 January 2024, T the day of the month all day.
class ViewTest : public ::testing::Test {
protected:
    ViewTest() {
        f.WriteSiteIni("Charts=Climate\n", {"Barn"},
                       "[Climate]\n"
                       "Temps=Temperature,C,Humidity,%,60(TempIn,RH)\n"
                       "Wind=Direction,deg,NoTitle,,40,0,360(Dir)\n"
                       "[Chart Series]\n"
                       "TempIn=#T[0,2,Left,4]\n"
                       "RH=#RH[0,1,Right,10]\n"
                       "Dir=#T[0,1,Left,1]\n");
        f.WriteCsv({"T", "RH"}, Day(2024, 1, 1), 96 * 30,
                   [](size_t s, int r) { return s == 0 ? std::to_string(r / 96 + 1) : std::string("60"); });
        f.Open();
    }
    // Opens the group over the stored end and span.
    void Open(TDateTime storedEnd, int days) {
        view.reset();
        set.reset();
        status.ViewEnd = storedEnd;
        status.ViewDays = days;
        set = OpenChartGroup(f.Airspace(), "Climate", status);
        ASSERT_TRUE(set);
        view = std::make_unique<TChartView>(*set, &status, IsoFormats());
        view->ShowDates = [this](TDateTime b, TDateTime c) {
            shownStart = b;
            shownEnd = c;
        };
    }
    TDateTime First() const { return view->DateOfPoint(set->DateAxisMin); }
    TDateTime End() const { return view->DateOfPoint(set->DateAxisMax + 1); }
    double FirstPoint() const { return set->Charts[0]->Series[0]->Points[static_cast<size_t>(set->DateAxisMin)]; }

    SiteFixture f;
    TStoredStatus status{f.registry};
    std::unique_ptr<TChartSet> set;
    std::unique_ptr<TChartView> view;
    TDateTime shownStart = 0, shownEnd = 0;
};

}  // namespace

TEST_F(ViewTest, ZoomTableCentresTheNewSpan) {
    const struct {
        const char* what;
        TDateTime end;
        int days;
        bool out;
        TDateTime first;
        int span;
        bool reloaded;
    } cases[] = {
        {"7 in: 4 days from a day later", Day(2024, 1, 20), 7, false, Day(2024, 1, 14), 4, false},
        {"7 out: 14 days from 3 days earlier", Day(2024, 1, 20), 7, true, Day(2024, 1, 10), 14, true},
        {"10 in: 7", Day(2024, 1, 20), 10, false, Day(2024, 1, 11), 7, false},
        // 10 days earlier would begin before the data: moved a day later.
        {"10 out: 30", Day(2024, 1, 20), 10, true, Day(2024, 1, 1), 30, true},
        // 40 days from 22 December: 30 from 27 December, moved onto the data.
        {"40 in: 30", -1, 40, false, Day(2024, 1, 1), 30, false},
        {"40 out: 30", -1, 40, true, Day(2024, 1, 1), 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.end, c.days);
        EXPECT_TRUE(view->ZoomDates(c.out));
        EXPECT_DOUBLE_EQ(First(), c.first);
        EXPECT_EQ(view->Span, c.span);
        EXPECT_DOUBLE_EQ(End(), c.first + c.span);
        EXPECT_EQ(view->Reloaded, c.reloaded);
        EXPECT_EQ(status.ViewDays, c.span);
        EXPECT_DOUBLE_EQ(shownStart, c.first);
        EXPECT_DOUBLE_EQ(shownEnd, c.first + c.span);
        EXPECT_FLOAT_EQ(FirstPoint(), c.first < Day(2024, 1, 1) ? 0 : c.first - Day(2024, 1, 1) + 1);
    }
    for (int days : {1, 30}) {
        SCOPED_TRACE(days);
        Open(Day(2024, 1, 20), days);
        EXPECT_FALSE(view->ZoomDates(days == 30));
        EXPECT_EQ(view->Span, days);
    }
}

TEST_F(ViewTest, PagingStaysWithinTheDataAndStoresTheRange) {
    Open(-1, 7);
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 24));
    EXPECT_EQ(view->Span, 7);

    // FastFwd at the end of the data: still ending the day after the last
    // logged day, and stored as "up to the latest data".
    status.ViewEnd = 0;
    EXPECT_TRUE(view->ShiftScreens(1));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 24));
    EXPECT_DOUBLE_EQ(End(), Day(2024, 1, 31));
    EXPECT_FALSE(view->Reloaded);
    EXPECT_EQ(status.ViewEnd, -1);

    // FastBack leaves the loaded points: the grid reloads over the new days.
    EXPECT_TRUE(view->ShiftScreens(-1));
    EXPECT_TRUE(view->Reloaded);
    EXPECT_DOUBLE_EQ(f.Airspace().RangeStart, Day(2024, 1, 17));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 17));
    EXPECT_DOUBLE_EQ(End(), Day(2024, 1, 24));
    EXPECT_FLOAT_EQ(FirstPoint(), 17);
    EXPECT_DOUBLE_EQ(status.ViewEnd, Day(2024, 1, 24));
    EXPECT_EQ(status.ViewDays, 7);
    {
        TStoredStatus stored(f.registry);  // written through at once
        EXPECT_DOUBLE_EQ(stored.ViewEnd, Day(2024, 1, 24));
    }

    // SlowBack and SlowFwd move a day.
    EXPECT_TRUE(view->ShiftDays(-1));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 16));
    EXPECT_FLOAT_EQ(FirstPoint(), 16);
    EXPECT_TRUE(view->ShiftDays(1));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 17));

    // Start snaps to the first logged day; a picked end keeps the span.
    EXPECT_TRUE(view->SetStartDate(0));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 1));
    EXPECT_DOUBLE_EQ(End(), Day(2024, 1, 8));
    EXPECT_TRUE(view->SetEndDate(Day(2024, 1, 15)));
    EXPECT_DOUBLE_EQ(First(), Day(2024, 1, 8));
    EXPECT_DOUBLE_EQ(End(), Day(2024, 1, 15));
    EXPECT_EQ(view->Span, 7);
    EXPECT_DOUBLE_EQ(shownEnd, Day(2024, 1, 15));
    // An end picked past the data ends the day after the last logged day.
    EXPECT_TRUE(view->SetEndDate(Day(2024, 3, 1) + 0.4));
    EXPECT_DOUBLE_EQ(End(), Day(2024, 1, 31));
    EXPECT_EQ(status.ViewEnd, -1);
}

TEST_F(ViewTest, DateAxisLabelsAndTheirStep) {
    Open(Day(2024, 1, 20), 7);
    EXPECT_EQ(view->DayFormat, "mm-dd");
    EXPECT_EQ(view->AxisLabel(0, IsoFormats()), "01-13");
    EXPECT_EQ(view->AxisLabel(96 + 4 * 7 + 2, IsoFormats()), "07:30");

    TFormatSettings british;
    british.ShortDateFormat = "dd/mm/yyyy";
    british.DateSeparator = u'/';
    TFormatSettings german = british;
    german.ShortDateFormat = "dd.mm.yyyy";
    german.DateSeparator = u'.';
    TFormatSettings american = british;
    american.ShortDateFormat = "m/d/yy";
    EXPECT_EQ(DayFormatOf(british), "dd/mm");
    EXPECT_EQ(DayFormatOf(german), "dd.mm");
    EXPECT_EQ(DayFormatOf(american), "m/d");

    const struct {
        double min, max, plot, chart, label;
        int step;
    } steps[] = {
        {0, 671, 600, 900, 60, 96},   // 12, 24 and 48 are below 67.1
        {0, 671, 0, 800, 60, 96},     // no plot yet: three quarters of the chart
        {0, 95, 600, 900, 60, 12},
        {0, 4799, 1200, 1400, 40, 192},
        {0, 671, 600, 900, 0, 12},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.max);
        EXPECT_EQ(DateLabelStep(s.min, s.max, s.plot, s.chart, s.label), s.step);
    }
}

TEST_F(ViewTest, ValueAxesShiftZoomAndAreSavedAndRestored) {
    Open(Day(2024, 1, 20), 7);
    TChartModel& temps = *set->Charts[0];
    TChartModel& wind = *set->Charts[1];
    ASSERT_TRUE(temps.HasRightSeries);
    ASSERT_FALSE(wind.HasRightSeries);

    temps.LeftAxis.Set(0, 50);
    temps.RightAxis.Set(0, 100);
    temps.ShiftValues(false, +1);
    EXPECT_EQ(temps.LeftAxis.Min, 5);
    EXPECT_EQ(temps.LeftAxis.Max, 55);
    EXPECT_EQ(temps.RightAxis.Max, 100);  // the right axis is not selected
    temps.ShiftValues(true, -1);
    EXPECT_EQ(temps.RightAxis.Min, -10);
    EXPECT_EQ(temps.RightAxis.Max, 90);

    wind.LeftAxis.Set(0, 40);
    wind.ZoomValues(true, true);  // without right series: both axes together
    EXPECT_EQ(wind.LeftAxis.Min, 10);
    EXPECT_EQ(wind.LeftAxis.Max, 30);
    EXPECT_EQ(wind.RightAxis.Min, 10);
    EXPECT_EQ(wind.RightAxis.Max, 30);
    wind.LeftAxis.Set(0, 40);
    wind.ZoomValues(false, false);
    EXPECT_EQ(wind.LeftAxis.Min, -10);
    EXPECT_EQ(wind.LeftAxis.Max, 50);
    EXPECT_EQ(wind.RightAxis.Max, 50);

    // Save keeps the scales the user sees; Restore goes back to site.ini's.
    TIniFile& user = *f.site->UserIni;
    wind.SaveParams(*f.site->SiteIni, user);
    EXPECT_EQ(user.ReadString("Climate", "Wind", ""), "Direction,deg,NoTitle,,40,-10.000,50.000,-10.000,50.000");
    // A definition of five positions keeps its scales too.
    temps.SaveParams(*f.site->SiteIni, user);
    EXPECT_EQ(user.ReadString("Climate", "Temps", ""), "Temperature,C,Humidity,%,60,5.000,55.000,-10.000,90.000");
    Open(Day(2024, 1, 20), 7);
    EXPECT_EQ(set->Charts[1]->LeftAxis.Min, -10);
    EXPECT_EQ(set->Charts[1]->LeftAxis.Max, 50);
    EXPECT_EQ(set->Charts[0]->LeftAxis.Min, 5);
    EXPECT_EQ(set->Charts[0]->LeftAxis.Max, 55);
    EXPECT_EQ(set->Charts[0]->RightAxis.Min, -10);
    EXPECT_EQ(set->Charts[0]->RightAxis.Max, 90);
    set->Charts[1]->LoadParams(*f.site->SiteIni, user, true);
    EXPECT_EQ(set->Charts[1]->LeftAxis.Min, 0);
    EXPECT_EQ(set->Charts[1]->LeftAxis.Max, 360);
    EXPECT_FALSE(user.ValueExists("Climate", "Wind"));
}

TEST_F(ViewTest, FixedRightAxisEndsHoldWhileTheLeftFollowsTheData) {
    f.site->UserIni->WriteString("Climate", "Temps", "Temperature,C,Humidity,%,60,,,40,80");
    Open(Day(2024, 1, 20), 7);
    const TChartModel& temps = *set->Charts[0];
    EXPECT_EQ(temps.RightAxis.Min, 40);
    EXPECT_EQ(temps.RightAxis.Max, 80);
    EXPECT_FALSE(temps.RightAxis.Automatic());
    EXPECT_TRUE(temps.LeftAxis.AutoMin);
    EXPECT_EQ(temps.LeftAxis.Min, 13);  // 13 to 19 January
    EXPECT_EQ(temps.LeftAxis.Max, 19);
    // A reload keeps them.
    view->ShiftDays(-5);
    ASSERT_TRUE(view->Reloaded);
    EXPECT_EQ(temps.RightAxis.Min, 40);
    EXPECT_EQ(temps.RightAxis.Max, 80);
}

TEST_F(ViewTest, EditStoresTheFieldsOrPutsTheOldValueBack) {
    Open(Day(2024, 1, 20), 7);
    TChartModel& wind = *set->Charts[1];
    TIniFile& user = *f.site->UserIni;
    TChartEditFields fields = wind.EditFields();
    EXPECT_EQ(fields.LeftTitle, "Direction");
    EXPECT_EQ(fields.LeftMax, "360");
    EXPECT_EQ(fields.Height, "40");
    EXPECT_EQ(fields.RightMin, "");

    fields.LeftMax = "180";
    fields.Height = "50";
    fields.RightMax = "99";  // no right-axis series: the right fields are not taken
    EXPECT_TRUE(wind.ApplyEdit(fields, *f.site->SiteIni, user));
    EXPECT_EQ(user.ReadString("Climate", "Wind", ""), "Direction,deg,NoTitle,,50,0,180,,");
    EXPECT_EQ(wind.LeftAxis.Max, 180);
    EXPECT_EQ(wind.Params.HeightPercent, 50);

    // A field that cannot be stored is refused with the reason; nothing is
    // stored.
    const struct {
        QString TChartEditFields::*field;
        const char* text;
        const char* refusal;
    } refused[] = {
        {&TChartEditFields::LeftMin, "low", "'low' is not a number for the left axis minimum"},
        {&TChartEditFields::LeftUnits, "deg, true", "The left axis units cannot hold a comma"},
        {&TChartEditFields::LeftTitle, "Wind, 10 m", "The left axis title cannot hold a comma"},
        {&TChartEditFields::Height, "0", "Invalid chart parameters: the height 0 is not a percentage from 1 to 100"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        TChartEditFields bad = fields;
        bad.*r.field = QString::fromUtf8(r.text);
        try {
            wind.ApplyEdit(bad, *f.site->SiteIni, user);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(r.refusal))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(user.ReadString("Climate", "Wind", ""), "Direction,deg,NoTitle,,50,0,180,,");
    EXPECT_EQ(wind.LeftAxis.Min, 0);
    EXPECT_EQ(wind.LeftAxis.Max, 180);
    fields = wind.EditFields();
    fields.LeftTitle = "Wind";
    EXPECT_FALSE(wind.ApplyEdit(fields, *f.site->SiteIni, user));  // same height
    EXPECT_EQ(wind.Params.LeftAxisTitle, "Wind  deg");
}

TEST(Readouts, ValuesDatesAndTheBatchDay) {
    const TFormatSettings& iso = IsoFormats();
    EXPECT_EQ(ValueReadout(12.3456, "C", iso), "12.35 C");
    EXPECT_EQ(ValueReadout(0.0049, "l", iso), "0.01 l");  // the axis's 0.005, then 2 decimals
    EXPECT_EQ(ValueReadout(-3, "", iso), "-3.00 ");
    TFormatSettings comma = iso;
    comma.DecimalSeparator = u',';
    EXPECT_EQ(ValueReadout(12.3456, "C", comma), "12,35 C");

    const TDateTime t = Day(2024, 3, 3) + 10.0 / 24;
    EXPECT_EQ(StatusDateText(t, true, Day(2024, 3, 1), iso), "2024-03-03 10:00(Day 3)");
    EXPECT_EQ(StatusDateText(t, false, Day(2024, 3, 1), iso), "2024-03-03 10:00");
    EXPECT_EQ(ChartHeading("FARM House 1", Day(2024, 1, 9), Day(2024, 1, 10), iso),
              "Farm house 1   2024-01-09 - 2024-01-10");
}
