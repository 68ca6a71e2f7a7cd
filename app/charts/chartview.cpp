/*
 * Maps the chart set's date axis, kept in points of 96 a day from the airspace's RangeStart, to
 * dates and back, and moves it by days, screens, picked dates or zoom steps. Every move sets
 * RequestedStart and RequestedEnd and then calls ApplyRange. ApplyRange slides the range into the
 * logged days, stores and shows it, and reloads the grid and the series when the range leaves the
 * loaded points. It then writes the axis and calls SyncFromAxis, so AxisMin, AxisEnd and Span
 * follow. The free functions give the labels' day format and step.
 */
#include "charts/chartview.h"

#include <algorithm>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "charts/chartgroup.h"
#include "charts/chartset.h"
#include "logmgr/logmgr.h"
#include "platform/storedstatus.h"
#include "sites/site.h"

namespace faldmark {

TChartView::TChartView(TChartSet& set, TStoredStatus* status, const TFormatSettings& formats)
    : DayFormat(DayFormatOf(formats)), set_(set), status_(status) {
    SyncFromAxis();
}

TDateTime TChartView::DateOfPoint(double point) const {
    // Fractional points give times within the day: point 48 is twelve hours after RangeStart.
    return set_.Airspace().RangeStart + point / kPointsPerDay;
}

int TChartView::PointOfDate(TDateTime t) const {
    // Rounds to the nearest point, so a time within 7.5 minutes of a grid row maps to that row.
    return static_cast<int>(std::lround((t - set_.Airspace().RangeStart) * kPointsPerDay));
}

void TChartView::SyncFromAxis() {
    AxisMin = static_cast<int>(std::trunc(set_.DateAxisMin));
    // The axis maximum is the last shown point, so one past it gives an exclusive end matching
    // RequestedEnd as ApplyRange leaves it.
    AxisEnd = static_cast<int>(std::trunc(set_.DateAxisMax + 1));
    LoadedCount = 0;
    if (!set_.Charts.empty() && !set_.Charts.front()->Series.empty())
        LoadedCount = static_cast<int>(set_.Charts.front()->Series.front()->Points.size());
    // Integer division: a range of 700 points counts as 7 whole days.
    Span = (AxisEnd - AxisMin) / kPointsPerDay;
}

bool TChartView::ShiftDays(int days) {
    RequestedStart = AxisMin + kPointsPerDay * days;
    RequestedEnd = AxisEnd + kPointsPerDay * days;
    return ApplyRange();
}

bool TChartView::ShiftScreens(int screens) { return ShiftDays(screens * Span); }

bool TChartView::SetEndDate(TDateTime t) {
    RequestedEnd = PointOfDate(t);
    // Span days ending there: one point further back would begin a day
    // earlier and widen the range by a day at every pick.
    RequestedStart = RequestedEnd - Span * kPointsPerDay;
    return ApplyRange();
}

bool TChartView::SetStartDate(TDateTime t) {
    RequestedStart = PointOfDate(t);
    RequestedEnd = RequestedStart + Span * kPointsPerDay + 1;
    return ApplyRange();
}

bool TChartView::ZoomDates(bool out) {
    const int a = static_cast<int>(std::lround(set_.DateAxisMin));
    // s is the current span in whole days, and the search takes the first table span at or above
    // it: 3 days sits at 4, so zooming out goes to 7 and in goes to 2.
    const int s = static_cast<int>(std::lround((set_.DateAxisMax - set_.DateAxisMin) / kPointsPerDay));
    int c = static_cast<int>(kZoomSpans.size());
    for (size_t i = 0; i < kZoomSpans.size(); ++i)
        if (kZoomSpans[i] >= s) {
            c = static_cast<int>(i);
            break;
        }
    c = std::clamp(c + (out ? 1 : -1), 0, static_cast<int>(kZoomSpans.size()) - 1);
    const int d = kZoomSpans[static_cast<size_t>(c)];
    // At either end of the table the clamped step lands on the current span and nothing moves.
    if (d == s) return false;
    // Centring: from 7 to 14 days, (7 − 14) / 2 truncates to −3, so the start moves 3 days back;
    // from 14 to 7 it moves 3 days on.
    RequestedStart = a + ((s - d) / 2) * kPointsPerDay;
    RequestedEnd = RequestedStart + kPointsPerDay * d;
    return ApplyRange();
}

bool TChartView::ApplyRange() {
    Reloaded = false;
    // An unchanged request returns false without storing, showing or reloading anything.
    if (RequestedStart == set_.DateAxisMin && RequestedEnd == set_.DateAxisMax) return false;
    TAirspace& airspace = set_.Airspace();
    const TMyLogMgr& logMgr = *airspace.Site().LogMgr;
    int b = WholeDays(DateOfPoint(RequestedStart));
    int c = WholeDays(DateOfPoint(RequestedEnd));
    const int span = c - b;

    // Keep the range within the logged data.
    const int last = WholeDays(logMgr.EndTime() + 1);
    const int first = WholeDays(logMgr.StartTime());
    // v moves both ends by whole days: an end 2 days past the day after the last logged day gives
    // v = −2. An end past the data is pulled back before a start before the data is pushed
    // forward.
    const int v = c > last ? last - c : b < first ? first - b : 0;
    RequestedStart += kPointsPerDay * v;
    RequestedEnd += kPointsPerDay * v;
    b += v;
    c += v;

    if (status_) {
        // A range past the data opens with the latest data next time.
        status_->ViewEnd = logMgr.EndTime() < c ? -1 : c;
        status_->ViewDays = span;
        if (StoreRange)
            StoreRange();
        else
            status_->Save();
    }
    if (ShowDates) ShowDates(b, c);

    // The grid holds points 0 ... LoadedCount − 1; a range reaching before or beyond them needs a
    // new load.
    if (RequestedStart < 0 || LoadedCount < RequestedEnd) {
        // The new grid starts on day b plus the airspace's DayStart, so point 0 is the first
        // requested day and DateOfPoint follows the new RangeStart.
        airspace.RangeStart = b + airspace.DayStart;
        airspace.RangeEnd = c + airspace.DayStart;
        airspace.MakeCurrent();
        airspace.LoadGrid(kChartInterval, true, false);
        set_.FillSeries();
        airspace.FreeSeriesData();
        // Each day's 96 points plus the closing one, so 7 days load 673 points; the whole load is
        // then shown.
        LoadedCount = span * kPointsPerDay + 1;
        RequestedStart = 0;
        RequestedEnd = LoadedCount - 1;
        Reloaded = true;
    }
    set_.DateAxisMin = RequestedStart;
    // The axis keeps the last shown point, one before the exclusive end.
    set_.DateAxisMax = RequestedEnd - 1;
    SyncFromAxis();
    return true;
}

QString TChartView::AxisLabel(int point, const TFormatSettings& formats) const {
    const TDateTime t = DateOfPoint(point);
    // Whole-day points get the day format and all others the short time.
    return FormatDateTime(point % kPointsPerDay != 0 ? formats.ShortTimeFormat : DayFormat, t, formats);
}

QString DayFormatOf(const TFormatSettings& formats) {
    QString format = formats.ShortDateFormat;
    format.remove(QChar(u'y'), Qt::CaseInsensitive);
    const auto isSeparator = [&](QChar ch) { return ch == u'/' || ch == formats.DateSeparator; };
    // Only one separator is stripped at each end: with separator '.', d.M.yyyy becomes d.M. and
    // then d.M.
    if (!format.isEmpty() && isSeparator(format.front())) format.remove(0, 1);
    if (!format.isEmpty() && isSeparator(format.back())) format.chop(1);
    return format;
}

int DateLabelStep(double axisMin, double axisMax, double plotWidth, double chartWidth, double labelWidth) {
    const double available = plotWidth != 0 ? plotWidth : chartWidth * 0.75;
    int step = 12;
    while (step < (axisMax - axisMin) / (available / labelWidth) && step < (1 << 29)) step *= 2;
    return step;
}

}  // namespace faldmark
