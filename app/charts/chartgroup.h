// An airspace's chart groups: loading a group's definitions into the
// airspace's chart list and data items, and opening the group over the
// stored chart period.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/datetime.h"

namespace faldmark {

class TAirspace;
class TChartSet;
class TStoredStatus;

// Grid rows a chart group opens with at most: 50 days of quarter hours.
inline constexpr int kMaxChartRows = 4800;
inline constexpr int kChartRowsPerDay = 96;
inline constexpr int kChartInterval = 900;

// Fills the airspace's ChartLines and ChartItems from the site.ini section
// `group`: per chart a line "<group>,<chart>" followed by its series'
// formats with their data items.  A series without a definition is logged
// as a handled error and ends its chart's list; a definition that does not
// parse is left out; a series format that does not read is left out and
// described in `problems` (naming the chart, the series and the file);
// series on the right axis before a chart's first left-axis series are left
// out.  Returns the number of series.
int LoadChartGroup(TAirspace& airspace, const QString& group, QStringList* problems = nullptr);

// The span a chart group opens with when none is stored or the stored one
// is not a number of days.
inline constexpr int kDefaultChartDays = 7;

struct TChartRange {
    TDateTime Start = 0, End = 0;
    bool Moved = false;  // moved into the logged data
};

// The range a chart group opens with, from the stored end (-1: the day
// after the last logged day; 0: the last logged day; later than the data:
// the day after the last logged day, so that it is shown whole) and the
// stored span (the default one when it is not 1 or more), both ends at the
// day start, at most 50 days.
TChartRange ChartOpeningRange(TDateTime storedEnd, int storedDays, TDateTime endTime, TDateTime dayStart);

// The range of `days` days (1 to 50) ending at the start of the day
// `endDay`, or, without one, at the start of the day after the last logged
// day, so that day is shown whole.  Like the window's paging, a range is
// moved into the logged data: to end on the day after the last logged day
// when it ends later, else towards beginning on the first logged day when
// it begins earlier (no further than to end on the day after the last).
// Both ends at the day start.
TChartRange ChartRangeEnding(std::optional<TDateTime> endDay, int days, TDateTime startTime, TDateTime endTime,
                             TDateTime dayStart);

// Loads the group (it must be one of the airspace's ChartGroups), loads the
// grid over the opening range, builds the chart set and frees the raw
// series rows again.  Null when the group is not the airspace's or has no
// series.  The range opened is the airspace's RangeStart and RangeEnd.
// What did not read in the definitions is logged as handled errors and
// kept in the set's Problems.
std::unique_ptr<TChartSet> OpenChartGroup(TAirspace& airspace, const QString& group, const TStoredStatus& status);
// The same over a given range, for a batch or not.
std::unique_ptr<TChartSet> OpenChartGroup(TAirspace& airspace, const QString& group, const TChartRange& range,
                                          bool batch);

}  // namespace faldmark
