// The texts the charts show: the status bar's read-outs under the mouse and
// the printed heading.
#pragma once

#include <QString>

#include "platform/datetime.h"

namespace faldmark {

// A value under the mouse: rounded to the axis's 3 decimals first, then
// written with 2 (12.3456 gives "12.35"), a blank and the units.
QString ValueReadout(double value, const QString& units, const TFormatSettings& formats);
// The date and time under the mouse (short date, a blank, short time); for a
// chart set opened for a batch followed by "(Day n)", n counted from 1 on
// the day of batchStart.
QString CursorDateText(TDateTime t, const TFormatSettings& formats);
QString StatusDateText(TDateTime t, bool batch, TDateTime batchStart, const TFormatSettings& formats);
// The printed heading: the caption capitalised, three blanks and the first
// and last shown days.
QString ChartHeading(const QString& caption, TDateTime first, TDateTime last, const TFormatSettings& formats);

}  // namespace faldmark
