// Which value axis of the selected chart the value commands act on, and the
// selection bars and axis buttons that show it.
#pragma once

namespace faldmark {

struct TAxisSelection {
    bool RightSelected = false;
    bool LeftBar = true, RightBar = true;
    bool RightButtonEnabled = false;
};

// A click on the left half of a chart (leftSide) selects its left axis, on
// the right half its right axis when it has right-axis series.  A chart
// without them shows both bars: its value commands move both axes.
TAxisSelection SelectAxis(bool hasRightSeries, bool leftSide);

}  // namespace faldmark
