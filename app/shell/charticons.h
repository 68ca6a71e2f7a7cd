// The chart bar's icons: the desktop theme's where it has one for the
// command, else the program's own drawing, so that the bar shows pictures
// on every desktop and in the offscreen window alike.
#pragma once

#include <QIcon>
#include <QString>

namespace faldmark {

// The icon of a chart bar command by its action's name (FastBack, XZoomIn,
// LAxisBtn, ToRptBtn1, ...); a null icon for a name it does not know.
QIcon ChartBarIcon(const QString& actionName);
// Only the program's own drawing (what shows without a theme).
QIcon OwnChartBarIcon(const QString& actionName);

}  // namespace faldmark
