// Evaluation against the airspace's series: the window, the counter
// conversion once per load, properties, the report interval and the day by
// day walk of report columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "expr/evaluate.h"
#include "world.h"

namespace faldmark::test {
namespace {

float First(TExpr& tree, uint8_t& valid) {
    valid = 1;
    return tree.EvalFirst(valid);
}

TEST(Window, IsTheLastNumDaysOfTheLoad) {
    World world;
    auto tree = world.Parse("@TOTAL(A)");
    world.Load(*tree, "A: 1*96 2*96 3", 3);
    world.state.NumDays = 1;
    uint8_t valid;
    EXPECT_EQ(First(*tree, valid), 288);  // the third day
    world.state.NumDays = 2;
    EXPECT_EQ(First(*tree, valid), 480);  // the second and third
}

TEST(Window, RowsOutsideTheLoadReadAsInvalidZeros) {
    World world;
    auto tree = world.Parse("A");
    world.Load(*tree, "A: 7", 1);
    world.state.NumDays = 2;  // longer than the load
    uint8_t valid;
    EXPECT_EQ(First(*tree, valid), 0);
    EXPECT_EQ(valid, 0);
    valid = 1;
    EXPECT_EQ(tree->EvalAt(96, valid), 7);  // the load's first row is the window's 97th
    EXPECT_EQ(valid, 1);
    valid = 1;
    EXPECT_EQ(tree->EvalAt(192, valid), 0);  // past the end
    EXPECT_EQ(valid, 0);

    // A series node that no airspace series was bound to.
    TExprSeries unbound(world.state, "A", false);
    world.state.NumDays = 1;
    EXPECT_EQ(First(unbound, valid), 0);
    EXPECT_EQ(valid, 0);
}

TEST(Counter, ConvertsOncePerLoadInTheSharedArray) {
    World world;
    auto narrow = world.Parse("^W");
    auto wide = world.Parse("^^W");
    auto plain = world.Parse("W");
    world.Load(*narrow, "W: 100 150 10", 1);
    TDataSeries& w = world.airspace.Series("W");
    EXPECT_TRUE(w.Prepared);
    EXPECT_EQ(w.Values[2], 100);  // 2 x the previous increment
    wide->Prepare();              // already converted: the wide threshold never applies
    EXPECT_EQ(w.Values[2], 100);
    uint8_t valid = 1;
    plain->EvalFirst(valid);
    EXPECT_EQ(plain->EvalAt(1, valid), 50);  // the plain series reads increments too

    // A new load clears the mark, so the next tree prepared converts again.
    LoadRows(w, "100 150 10", 96);
    EXPECT_FALSE(w.Prepared);
    wide->Prepare();
    EXPECT_EQ(w.Values[2], 32628);
}

TEST(Counter, AbsurdReadingsDoNotStopTheConversion) {
    World world;
    auto tree = world.Parse("^W");
    world.Load(*tree, "W: 0", 1);
    TDataSeries& w = world.airspace.Series("W");
    const float inf = std::numeric_limits<float>::infinity();
    float raw[] = {1e30f, -1e30f, 5, inf, -inf, 5, 3e38f, -3e38f};
    w.Resize(std::size(raw));
    for (size_t i = 0; i < std::size(raw); ++i) w.SetRow(i, raw[i], 1);
    tree->Prepare();
    EXPECT_TRUE(w.Prepared);
    for (size_t i = 0; i < std::size(raw); ++i)
        EXPECT_TRUE(std::isnan(w.Values[i]) || (w.Values[i] >= 0 && w.Values[i] <= 19800)) << i << ": " << w.Values[i];
}

TEST(Property, IsReadFromTheCurrentAirspaceAtEveryWindow) {
    World world;
    auto tree = world.Parse("@MULT(~Weight,A)");
    world.Load(*tree, "A: 2", 1);
    uint8_t valid;
    EXPECT_FLOAT_EQ(First(*tree, valid), 171);
    world.airspace.SetProperty("Weight", "90");
    EXPECT_FLOAT_EQ(First(*tree, valid), 180);

    FakeAirspace other(world.site, "House 2", "H2");
    other.SetProperty("Weight", "10");
    world.state.CurrentAirspace = &other;
    EXPECT_FLOAT_EQ(First(*tree, valid), 20);

    world.state.CurrentAirspace = nullptr;
    EXPECT_THROW(First(*tree, valid), EExprError);
}

TEST(RunTime, CountsTheReportInterval) {
    World world;
    world.state.ReportInterval = 300;
    auto tree = world.Parse("@RUNTIME(A)");
    world.Load(*tree, "A: 50", 1);
    uint8_t valid;
    EXPECT_FLOAT_EQ(First(*tree, valid), 4);  // 96 rows x 50 % x 300 s
    auto interval = world.Parse("Interval");
    EXPECT_EQ(First(*interval, valid), 900);  // the grid's, whatever the setting
}

TEST(DailyTotal, ComputesADayAgainWhenTheRowsGoBack) {
    World world;
    auto tree = world.Parse("@DAILYTOT(A)");
    world.Load(*tree, "A: 1*96 2*96 3", 3);
    uint8_t valid;
    EXPECT_EQ(First(*tree, valid), 96);
    auto* daily = dynamic_cast<TExprDailyTotal*>(tree.get());
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(tree->EvalAt(200, valid), 288);
    EXPECT_EQ(daily->DayFirstRow, 192);
    EXPECT_EQ(daily->DayLastRow, 287);
    EXPECT_EQ(tree->EvalAt(100, valid), 192);
    EXPECT_EQ(tree->EvalAt(5, valid), 96);
    EXPECT_EQ(daily->DayFirstRow, 0);
}

TEST(EvalDaily, GivesEachDayItsOwnRowsAndEndsWithTheWholeLoadShown) {
    World world;
    auto total = world.Parse("@TOTAL(A)");
    auto first = world.Parse("@SUM(A,NumDays)");
    world.Load(*total, "A: 1*96 2*96 3", 3);
    std::vector<float> totals(3), firsts(3);
    TExpr* trees[] = {total.get(), first.get()};
    EvalDaily(world.state, world.airspace.AllSeries(), trees, [&](int32_t day, size_t t, float v, bool) {
        (t == 0 ? totals : firsts)[day] = v;
    });
    EXPECT_EQ(totals, (std::vector<float>{96, 192, 288}));
    EXPECT_EQ(firsts, (std::vector<float>{2, 3, 4}));  // a row function shows the day's first row
    EXPECT_EQ(world.state.NumDays, 1);
    EXPECT_EQ(world.airspace.Series("A").Values.size(), 288u);
}

TEST(EvalDaily, AnErrorStopsTheWalkAndLeavesTheLoadWhole) {
    World world;
    auto tree = world.Parse("@MOD(A,7)");
    world.Load(*tree, "A: 1*96 3000000000", 2);
    TExpr* trees[] = {tree.get()};
    int days = 0;
    EXPECT_THROW(EvalDaily(world.state, world.airspace.AllSeries(), trees,
                           [&](int32_t, size_t, float, bool) { ++days; }),
                 EExprError);
    EXPECT_EQ(days, 1);
    EXPECT_EQ(world.airspace.Series("A").Values.size(), 192u);
}

}  // namespace
}  // namespace faldmark::test
