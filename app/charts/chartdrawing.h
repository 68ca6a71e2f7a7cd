// A chart group drawn into a file's bytes without a window on screen: the
// chart frame laid out at the drawing's size, with the printed heading and
// the legends, as a PNG image, SVG or a PDF page.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

#include "charts/chartgroup.h"

namespace faldmark {

class TAirspace;

enum class TChartFormat { Png, Svg, Pdf };

// The group as the airspace names it (blanks around `name` ignored, any
// case); empty when it has none of that name.
QString FindChartGroup(const TAirspace& airspace, const QString& name);

// Draws `group` (one of the airspace's) over `range`.  Needs a widget
// application (the offscreen platform does).  Nothing when the group has no
// series to show.
std::optional<QByteArray> DrawChartGroup(TAirspace& airspace, const QString& group, const TChartRange& range,
                                         QSize size, TChartFormat format);

}  // namespace faldmark
