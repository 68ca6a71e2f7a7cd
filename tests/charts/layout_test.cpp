// The frame's layout arithmetic: charts stacked by height percentage, the
// room above each plot, and the date axis's ticks.
#include <gtest/gtest.h>

#include "charts/axisselection.h"
#include "charts/chartlayout.h"

using namespace faldmark;

TEST(ChartLayout, ChartsStackByTheirShareOfThePercentagesWithDateLabelsOnTheLowest) {
    // 40 + 30 + 30 = 100 in 600 pixels: 6 pixels a percent.
    const auto stacked = StackCharts({40, 30, 30}, 600);
    ASSERT_EQ(stacked.size(), 3u);
    EXPECT_EQ(stacked[0].Top, 0);
    EXPECT_EQ(stacked[0].Height, 240);
    EXPECT_EQ(stacked[1].Top, 240);
    EXPECT_EQ(stacked[1].Height, 180);
    EXPECT_EQ(stacked[2].Top, 420);
    EXPECT_EQ(stacked[2].Height, 180);
    EXPECT_FALSE(stacked[0].DateLabels);
    EXPECT_FALSE(stacked[1].DateLabels);
    EXPECT_TRUE(stacked[2].DateLabels);

    // Percentages summing over 100 shrink every chart alike, truncated.
    const auto over = StackCharts({60, 60, 30}, 500);
    EXPECT_EQ(over[0].Height, 200);
    EXPECT_EQ(over[1].Top, 200);
    EXPECT_EQ(over[2].Height, 100);
}

TEST(ChartLayout, AChartWithoutAHeightGetsTheMeanOfTheOthers) {
    const auto stacked = StackCharts({50, 0, 30}, 480);
    // 50, 40 (the mean), 30 over 480 pixels: 4 pixels a percent.
    EXPECT_EQ(stacked[0].Height, 200);
    EXPECT_EQ(stacked[1].Height, 160);
    EXPECT_EQ(stacked[2].Height, 120);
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

TEST(ChartLayout, TitleDateLabelAndLegendNeverOverlapAboveThePlot) {
    // Each legend item is a swatch, a gap and its text.
    const int item = kSwatchWidth + kSwatchGap;
    struct Case {
        int plotRight, title, dateLabel;
        std::vector<int> texts;
        int rows;
    } cases[] = {
        {1300, 80, 110, {40, 40, 40}, 1},        // wide: all on the title's row
        {560, 80, 110, {70, 70, 70, 70}, 2},     // 620 px window: the legend takes a row above
        {560, 0, 0, {70, 70, 70, 70}, 1},        // no title, no date label: room for all
        {300, 80, 110, {400}, 2},                // an item wider than the free room
        {300, 80, 110, {200, 200, 200}, 4},      // one item a row
    };
    for (const Case& c : cases) {
        const int plotLeft = 40;
        const TChartBand band = PlaceChartBand(plotLeft, c.plotRight, c.title, c.dateLabel, c.texts);
        ASSERT_EQ(band.Items.size(), c.texts.size());
        EXPECT_EQ(band.Rows, c.rows) << c.plotRight;
        EXPECT_EQ(band.DateLabelLeft, plotLeft + (c.title > 0 ? c.title + kBandGap : 0));
        const int rowZeroTaken = band.DateLabelLeft + (c.dateLabel > 0 ? c.dateLabel : 0);
        for (size_t k = 0; k < c.texts.size(); ++k) {
            const TLegendSpot& spot = band.Items[k];
            const int right = spot.Left + item + c.texts[k];
            EXPECT_LE(right, c.plotRight) << c.plotRight << " item " << k;
            if (spot.Row == 0) {
                EXPECT_GE(spot.Left, rowZeroTaken) << c.plotRight << " item " << k;
            }
            // Items of one row keep apart, the last series rightmost.
            for (size_t j = k + 1; j < c.texts.size(); ++j) {
                if (band.Items[j].Row == spot.Row) {
                    EXPECT_GE(band.Items[j].Left, right) << k << " " << j;
                }
            }
        }
    }
}
