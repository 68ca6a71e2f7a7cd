// The chart groups of the generated demo farm: every group of every house
// opens with all its series, and the series say what the farmer expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "airspace/airspace.h"
#include "charts/chartgroup.h"
#include "charts/chartset.h"
#include "charts/direction.h"
#include "charts/seriesdef.h"
#include "expr/evalstate.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/registryfile.h"
#include "platform/storedstatus.h"
#include "sites/site.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// The fixture builds the demo site once per suite. Each test then loads it into a TSite with its
// airspaces and a seven-day view.
class DemoCharts : public ::testing::Test {
protected:
    // FARMGEN_CLI runs once for the whole suite and writes the demo into Demo1 under a temporary
    // directory. A non-zero exit fails the setup.
    static void SetUpTestSuite() {
        dir = new TempDir;
        const std::string cmd = std::string(FARMGEN_CLI) + " demo '" + dir->path() + "Demo1' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // dir is shared by every test in the suite and is freed only here.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    DemoCharts() {
        InitFormats(QLocale::c());
        SwitchToISO();
        // CreateAirspaces runs before any test reads Airspaces.
        site = std::make_unique<TSite>(Q(dir->path() + "Demo1/"), state, nullptr, registry);
        site->CreateAirspaces();
        // The tests expect these settings to give OpenChartGroup seven days of 96 points.
        status.ViewEnd = -1;
        status.ViewDays = 7;
    }
    // This is a linear search by item name. A missing name throws instead of returning a reference
    // to nothing.
    const TChartSeries& Series(const TChartSet& set, const char* name) {
        for (const auto& s : set.Series)
            if (s->Item.Name == name) return *s;
        throw std::runtime_error(std::string("no series ") + name);
    }

    static TempDir* dir;
    TEvalState state;
    // registry's initializer dereferences dir, so it relies on SetUpTestSuite having run before
    // any fixture is built.
    RegistryFile registry{Q(dir->file("registry.reg"))};
    TStoredStatus status{registry};
    std::unique_ptr<TSite> site;
};

TempDir* DemoCharts::dir = nullptr;

}  // namespace

TEST_F(DemoCharts, EveryGroupOfEveryHouseOpensWithAllItsSeries) {
    ASSERT_EQ(site->Airspaces.size(), 4u);
    for (const auto& airspace : site->Airspaces) {
        EXPECT_EQ(airspace->ChartGroups, (QStringList{"Temperatures", "Ventilation", "Water and Feed", "Weather"}));
        for (const QString& group : airspace->ChartGroups) {
            SCOPED_TRACE(qPrintable(airspace->Name + u'/' + group));
            const auto set = OpenChartGroup(*airspace, group, status);
            ASSERT_TRUE(set);
            // The number of keys in the group's section must equal the number of charts opened.
            const size_t listed = site->SiteIni->ReadSection(group).size();
            EXPECT_EQ(set->Charts.size(), listed);
            for (const auto& chart : set->Charts) {
                const QString value = site->SiteIni->ReadString(group, chart->Place.Chart, "");
                // Each chart must open one series per name in its key's parentheses.
                EXPECT_EQ(static_cast<qsizetype>(chart->Series.size()), TChartKey::Parse(value).SeriesNames.size())
                    << qPrintable(value);
                EXPECT_GT(chart->Params.HeightPercent, 0);
                for (const TChartSeries* s : chart->Series) {
                    EXPECT_EQ(s->Points.size(), 7u * 96);
                    int values = 0;
                    for (double p : s->Points) values += !TChartSeries::IsNull(p);
                    EXPECT_GE(values, 6 * 96) << qPrintable(s->Item.Name);  // six days at least: the last may end early
                }
            }
        }
    }
}

TEST_F(DemoCharts, TheSeriesAgreeWithEachOther) {
    TAirspace& house = *site->Airspaces[0];
    auto set = OpenChartGroup(house, "Temperatures", status);
    ASSERT_TRUE(set);
    const auto& temp = Series(*set, "Temp").Points;
    const auto& low = Series(*set, "TempLow").Points;
    const auto& high = Series(*set, "TempHigh").Points;
    for (size_t r = 0; r < temp.size(); ++r) {
        // Rows with no temperature are skipped. Elsewhere the low must not exceed the temperature,
        // and the high must not fall below it.
        if (TChartSeries::IsNull(temp[r])) continue;
        EXPECT_LE(low[r], temp[r]) << r;
        EXPECT_GE(high[r], temp[r]) << r;
    }

    // A day's total is the sum of its quarter hours.
    set = OpenChartGroup(house, "Water and Feed", status);
    ASSERT_TRUE(set);
    for (const char* name : {"Water", "Feed"}) {
        const auto& rows = Series(*set, name).Points;
        const auto& days = Series(*set, (std::string(name) + "Day").c_str()).Points;
        double sum = 0;
        // Rows 96 to 191 are the second day, and row 100 of the daily series falls in it. That row
        // must match their sum within a relative 1e-3, or an absolute 1e-3 for sums under 1.
        for (size_t r = 96; r < 192; ++r) sum += rows[r];
        EXPECT_NEAR(days[100], sum, 1e-3 * std::max(1.0, sum)) << name;
        EXPECT_GT(sum, 0) << name;
    }

    // The wind is a compass direction, drawn with glyphs.
    set = OpenChartGroup(house, "Weather", status);
    ASSERT_TRUE(set);
    const TChartSeries& wind = Series(*set, "WindDir");
    EXPECT_EQ(wind.Format.Marker, TSeriesFormat::Special::Direction);
    // The first chart's left axis ends at 360, and every logged direction must lie from 0 up to
    // but not including 360.
    EXPECT_EQ(set->Charts[0]->LeftAxis.Max, 360);
    for (double p : wind.Points)
        if (!TChartSeries::IsNull(p)) {
            EXPECT_GE(p, 0);
            EXPECT_LT(p, 360);
        }
    // The glyphs are placed over all points across 1200 pixels, and at least 20 must come out.
    EXPECT_GE(DirectionGlyphs(wind.Points, 0, static_cast<int>(wind.Points.size()), 1200).size(), 20u);
}
