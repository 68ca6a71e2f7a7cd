/*
 * Builds the charts' status-bar and print texts from values and dates in the user's format
 * settings.
 */
#include "charts/readouts.h"

#include <cmath>

#include "airspace/daytime.h"
#include "platform/helpers.h"
#include "util/textutil.h"

namespace faldmark {

QString ValueReadout(double value, const QString& units, const TFormatSettings& formats) {
    // The axis's own format keeps 3 decimals; the read-out rounds that text.
    double axisValue = value;
    // When the rounded text does not parse, the unrounded value stays in axisValue.
    rillog::ParseNumber(rillog::FormatFixed(value, 15, 3), axisValue);
    return FloatToStrF(axisValue, 7, 2, formats) + u' ' + units;
}

QString CursorDateText(TDateTime t, const TFormatSettings& formats) {
    return DateToStr(t, formats) + u' ' + FormatDateTime(formats.ShortTimeFormat, t, formats);
}

QString StatusDateText(TDateTime t, bool batch, TDateTime batchStart, const TFormatSettings& formats) {
    QString text = CursorDateText(t, formats);
    // The day tag follows the time without a blank; the count is WholeDays of the time since
    // batchStart, plus 1.
    if (batch) text += QStringLiteral("(Day %1)").arg(WholeDays(t - batchStart) + 1);
    return text;
}

QString ChartHeading(const QString& caption, TDateTime first, TDateTime last, const TFormatSettings& formats) {
    return Capitalise(caption) + QStringLiteral("   ") + DateToStr(first, formats) + QStringLiteral(" - ") +
           DateToStr(last, formats);
}

}  // namespace faldmark
