// Where the charts of a chart set go in the frame: stacked one under the
// other, each as high as its share of the height percentages, and the date
// axis's ticks at the label step.  Pixel arithmetic only; the frame puts
// its chart widgets where these say.
#pragma once

#include <vector>

namespace faldmark {

struct TChartSlot {
    int Top = 0;        // from the top of the frame's box
    int Height = 0;
    int TopMargin = 0;  // above the plot area, for the title and legend
    bool DateLabels = false;  // only the lowest chart labels the date axis
};

// The slots of charts with these height percentages in a box `boxHeight`
// pixels high: one unit is the box height over the percentages' sum, each
// chart Trunc(percentage × unit) high, right under the one before.  A chart
// without a percentage (0) counts as the mean of the others, so that a
// group whose definitions leave the height out still shows every chart.
std::vector<TChartSlot> StackCharts(const std::vector<int>& heightPercents, int boxHeight);

// One chart filling the box.
TChartSlot SingleChart(int boxHeight);

// The room above a chart's plot area: a share of its height that grows for
// low charts ((200 div height) × 3 + 12 percent), so that the title and
// legend always fit.
int ChartTopMargin(int height);

// The band above a chart's plot area, in rows of text counted upwards from
// the plot's top edge (row 0 touches it).  Row 0 holds the chart's title at
// the plot's left edge, then room for the yellow date label; the legend's
// items run right to left from the plot's right edge and take a row further
// up where they would reach the title or the date label, so that nothing
// covers anything at any width.
struct TLegendSpot {
    int Left = 0;  // of the swatch; the text follows it
    int Row = 0;
};
struct TChartBand {
    int DateLabelLeft = 0;  // row 0, after the title
    std::vector<TLegendSpot> Items;  // in the legend's order
    int Rows = 1;
};
inline constexpr int kSwatchWidth = 11;
inline constexpr int kSwatchGap = 2;    // between the swatch and its text
inline constexpr int kLegendGap = 7;    // between two items
inline constexpr int kBandGap = 8;      // after the title and the date label
// `dateLabelWidth` is the room kept for the date label (0: none).
TChartBand PlaceChartBand(int plotLeft, int plotRight, int titleWidth, int dateLabelWidth,
                          const std::vector<int>& itemTextWidths);

// The date-axis ticks of a range of point indexes: every multiple of `step`
// from `axisMin` to `axisMax`, both included.
std::vector<int> DateTicks(double axisMin, double axisMax, int step);

}  // namespace faldmark
