/*
 * Pixel arithmetic for the chart frame, with no state: vertical slots for stacked or single
 * charts, the top margin each slot keeps, where the title, date label and legend items go above a
 * plot, and the date-axis tick positions.
 */
#include "charts/chartlayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace faldmark {

int ChartTopMargin(int height) {
    if (height <= 0) return 0;
    // Integer division makes the share grow as charts get lower. Height 300 gives 12% (36 px),
    // height 50 gives 24% (12 px), and height 2 gives 312%, which the min caps at 2 px.
    const int percent = (200 / height) * 3 + 12;
    return std::min(height, height * percent / 100);
}

std::vector<TChartSlot> StackCharts(const std::vector<int>& heightPercents, int boxHeight) {
    std::vector<int> percents = heightPercents;
    int given = 0, sum = 0;
    for (int p : percents)
        if (p > 0) {
            ++given;
            sum += p;
        }
    // Example: {50, 0, 25} in 600 px gives fallback 75 / 2 = 37 and total 112, so the heights are
    // 267, 198 and 133; truncation leaves 2 px unused at the bottom.
    const int fallback = given > 0 ? std::max(1, sum / given) : 1;
    for (int& p : percents)
        if (p <= 0) p = fallback;
    const int total = std::accumulate(percents.begin(), percents.end(), 0);

    std::vector<TChartSlot> stacked;
    stacked.reserve(percents.size());
    const double unit = total > 0 ? static_cast<double>(std::max(0, boxHeight)) / total : 0;
    int top = 0;
    for (int p : percents) {
        TChartSlot slot;
        slot.Top = top;
        slot.Height = static_cast<int>(std::trunc(p * unit));
        slot.TopMargin = ChartTopMargin(slot.Height);
        top += slot.Height;
        stacked.push_back(slot);
    }
    // Only the last slot labels the dates; an empty input gives an empty result.
    if (!stacked.empty()) stacked.back().DateLabels = true;
    return stacked;
}

TChartSlot SingleChart(int boxHeight) {
    TChartSlot slot;
    slot.Height = std::max(0, boxHeight);
    slot.TopMargin = ChartTopMargin(slot.Height);
    slot.DateLabels = true;
    return slot;
}

TChartBand PlaceChartBand(int plotLeft, int plotRight, int titleWidth, int dateLabelWidth,
                          const std::vector<int>& itemTextWidths) {
    TChartBand band;
    int rowZeroLeft = plotLeft;
    if (titleWidth > 0) rowZeroLeft += titleWidth + kBandGap;
    band.DateLabelLeft = rowZeroLeft;
    if (dateLabelWidth > 0) rowZeroLeft += dateLabelWidth + kBandGap;
    band.Items.resize(itemTextWidths.size());
    int row = 0;
    int x = plotRight;
    // The last item rightmost, as the series are listed from left to right.
    for (size_t k = itemTextWidths.size(); k-- > 0;) {
        const int width = kSwatchWidth + kSwatchGap + std::max(0, itemTextWidths[k]);
        const int limit = row == 0 ? rowZeroLeft : plotLeft;
        // An item wider than a whole row keeps a row of its own.
        if (x - width < limit && x != plotRight) {
            ++row;
            x = plotRight;
        } else if (x - width < limit && row == 0 && rowZeroLeft > plotLeft) {
            ++row;
        }
        band.Items[k] = {x - width, row};
        x -= width + kLegendGap;
    }
    band.Rows = row + 1;
    return band;
}

std::vector<int> DateTicks(double axisMin, double axisMax, int step) {
    std::vector<int> ticks;
    if (step <= 0 || axisMax < axisMin) return ticks;
    long long first = static_cast<long long>(std::ceil(axisMin / step)) * step;
    for (long long t = first; t <= axisMax; t += step) ticks.push_back(static_cast<int>(t));
    return ticks;
}

}  // namespace faldmark
