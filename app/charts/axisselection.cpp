/*
 * Derives the selected axis, the bars to show and the right button's state from whether a chart
 * has right-axis series.
 */
#include "charts/axisselection.h"

namespace faldmark {

TAxisSelection SelectAxis(bool hasRightSeries, bool leftSide) {
    TAxisSelection s;
    s.RightSelected = hasRightSeries && !leftSide;
    s.RightBar = s.RightSelected || !hasRightSeries;
    s.LeftBar = !s.RightSelected;
    s.RightButtonEnabled = hasRightSeries;
    return s;
}

}  // namespace faldmark
