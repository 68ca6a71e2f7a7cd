// The frame's layout arithmetic: charts stacked by height percentage, the
// room above each plot, and the date axis's ticks.
#include <gtest/gtest.h>

#include "charts/axisselection.h"
#include "charts/chartlayout.h"

using namespace faldmark;

TEST(ChartLayout, ChartsStackByTheirShareOfThePercentagesWithDateLabelsOnTheLowest) {
    // 40 + 30 + 30 = 100 in 600 pixels: 6 pixels a percent.
    const auto slots = StackCharts({40, 30, 30}, 600);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].Top, 0);
    EXPECT_EQ(slots[0].Height, 240);
    EXPECT_EQ(slots[1].Top, 240);
    EXPECT_EQ(slots[1].Height, 180);
    EXPECT_EQ(slots[2].Top, 420);
    EXPECT_EQ(slots[2].Height, 180);
    EXPECT_FALSE(slots[0].DateLabels);
    EXPECT_FALSE(slots[1].DateLabels);
    EXPECT_TRUE(slots[2].DateLabels);

    // Percentages summing over 100 shrink every chart alike, truncated.
    const auto over = StackCharts({60, 60, 30}, 500);
    EXPECT_EQ(over[0].Height, 200);
    EXPECT_EQ(over[1].Top, 200);
    EXPECT_EQ(over[2].Height, 100);
}

TEST(ChartLayout, AChartWithoutAHeightGetsTheMeanOfTheOthers) {
    const auto slots = StackCharts({50, 0, 30}, 480);
    // 50, 40 (the mean), 30 over 480 pixels: 4 pixels a percent.
    EXPECT_EQ(slots[0].Height, 200);
    EXPECT_EQ(slots[1].Height, 160);
    EXPECT_EQ(slots[2].Height, 120);
    // None given at all: equal shares.
    const auto none = StackCharts({0, 0}, 300);
    EXPECT_EQ(none[0].Height, 150);
    EXPECT_EQ(none[1].Top, 150);
}

TEST(ChartLayout, TheRoomAboveThePlotGrowsForLowCharts) {
    struct Case {
        int height, margin;
    } cases[] = {{400, 48}, {200, 30}, {100, 18}, {60, 12}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ChartTopMargin(c.height), c.margin) << c.height;
    const TChartSlot one = SingleChart(700);
    EXPECT_EQ(one.Height, 700);
    EXPECT_TRUE(one.DateLabels);
}

TEST(ChartLayout, DateTicksAreTheMultiplesOfTheStepInsideTheRange) {
    EXPECT_EQ(DateTicks(0, 671, 96), (std::vector<int>{0, 96, 192, 288, 384, 480, 576}));
    EXPECT_EQ(DateTicks(100, 300, 96), (std::vector<int>{192, 288}));
    EXPECT_EQ(DateTicks(-10, 20, 12), (std::vector<int>{0, 12}));
    EXPECT_TRUE(DateTicks(10, 5, 12).empty());
    EXPECT_TRUE(DateTicks(0, 100, 0).empty());
}

TEST(AxisSelection, TheClickedHalfSelectsAnAxisOnlyWhereTheChartHasRightSeries) {
    struct Case {
        bool hasRight, leftSide;
        bool right, leftBar, rightBar, button;
    } cases[] = {
        {false, true, false, true, true, false},
        {false, false, false, true, true, false},  // right half, no right series: still the left axis
        {true, true, false, true, false, true},
        {true, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        const TAxisSelection s = SelectAxis(c.hasRight, c.leftSide);
        EXPECT_EQ(s.RightSelected, c.right) << c.hasRight << c.leftSide;
        EXPECT_EQ(s.LeftBar, c.leftBar) << c.hasRight << c.leftSide;
        EXPECT_EQ(s.RightBar, c.rightBar) << c.hasRight << c.leftSide;
        EXPECT_EQ(s.RightButtonEnabled, c.button) << c.hasRight << c.leftSide;
    }
}
