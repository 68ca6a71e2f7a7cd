// TChartView: the date range of a chart set.  Chart points are grid rows at
// 96 a day from the airspace's RangeStart; the shared date axis shows a
// window of them, and the commands that page and zoom by days move that
// window, reloading the airspace's grid when it leaves what is loaded.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "platform/datetime.h"

namespace faldmark {

class TChartSet;
class TStoredStatus;

class TChartView {
public:
    static constexpr int kPointsPerDay = 96;
    // The spans the date zoom steps through, in days.
    static constexpr std::array<int, 6> kZoomSpans{1, 2, 4, 7, 14, 30};

    // `status` (may be null) keeps the range for the next opening;
    // `formats` give the day format of the labels.
    TChartView(TChartSet& set, TStoredStatus* status, const TFormatSettings& formats);

    TDateTime DateOfPoint(double point) const;
    int PointOfDate(TDateTime t) const;
    // Takes the range from the date axis and the loaded count from the
    // first series (after each draw, and after each range change here).
    void SyncFromAxis();

    // Each returns true when the shown range changed.
    bool ShiftDays(int days);
    bool ShiftScreens(int screens);
    // The range of the current span ending at the day of t (exclusive), or
    // starting on the day of t.
    bool SetEndDate(TDateTime t);
    bool SetStartDate(TDateTime t);
    // The next longer (out) or shorter span of kZoomSpans, centred on the
    // current range; a span not in the table goes to its neighbours there.
    bool ZoomDates(bool out);
    // Moves the requested range into the logged data, stores it, shows its
    // days, reloads the grid when the range leaves the loaded points, and
    // sets the date axis.
    bool ApplyRange();

    // The date-axis text of a point: its time, or the day at whole days.
    QString AxisLabel(int point, const TFormatSettings& formats) const;

    // Called with the first day and the day after the last when the range
    // changes (the window's start and end date fields).
    std::function<void(TDateTime first, TDateTime end)> ShowDates;
    // Called, when set, instead of writing the stored status at each range
    // change: the stored range is then written later (when the user pauses),
    // not while the charts wait for the disk.
    std::function<void()> StoreRange;

    // Point indexes (96 a day).
    int LoadedCount = 0;
    int AxisMin = 0, AxisEnd = 0;
    int RequestedStart = 0, RequestedEnd = 0;  // end exclusive
    int Span = 0;                              // whole days shown
    QString DayFormat;
    // The last ApplyRange reloaded the grid.
    bool Reloaded = false;

private:
    TChartSet& set_;
    TStoredStatus* status_;
};

// The short date format without its year and without one leading and one
// trailing date separator: dd/mm/yyyy gives dd/mm, yyyy-mm-dd gives mm-dd.
QString DayFormatOf(const TFormatSettings& formats);

// The date axis's label step in points: 12 (3 hours) doubled until labels
// `labelWidth` pixels wide fit the available width (the plot width, or
// three quarters of the chart's width while the plot has none).
int DateLabelStep(double axisMin, double axisMax, double plotWidth, double chartWidth, double labelWidth);

}  // namespace faldmark
