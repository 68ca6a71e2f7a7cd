// TOverview: one row per airspace of the open site and one column per
// overview column, each cell the airspace's report value for the period of
// one view (the last 1, 7, 14 or 30 days), so all houses of a farm compare
// at a glance.  It computes nothing itself: each airspace computes its
// report and the overview copies the cells it names.
//
// The grid widget, its sizing and drawing belong to the window: it shows
// Grid and draws the data cells by Age.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "airspace/qkviews.h"
#include "platform/datetime.h"

namespace faldmark {

class TSite;

// One overview column: a report column definition's name and parameters.
class TOverviewDI {
public:
    QString Name;
    QString ShortName;  // the column header
    QString Units;      // appended to the cells
    QString Description;
    QString ModelName;
    int32_t Decimals = 1;
    double Reserved3 = 0, Reserved4 = 0;
};

class TOverview {
public:
    // The tabs "1 - Day", "7 - Day", "14 - Day" and "30 - Day": tab i shows
    // the airspaces' view i.
    static constexpr int kTabs = 4;
    static int PeriodDays(int tabIndex);
    static int TabOfPeriod(int days);  // -1 for any other number of days

    // Rebuilds Columns and Grid for the period of tab `tabIndex`: the names
    // of site.ini [Site] "Overview" (else "ReportCols"), each with its
    // definition from [Report Columns] of site.ini or the templates file; a
    // name without one is logged ("Cannot find overview column ") and left
    // out, and so is one whose parameter block does not read, header and
    // cells alike.  Every airspace computes its report; the current airspace
    // is none afterwards.
    void Show(TSite& site, int tabIndex);

    std::vector<std::unique_ptr<TOverviewDI>> Columns;
    // Whole days from the end of the shown period to now: 0 or less today's
    // figures (bold), 1 yesterday's (plain), more older ones (grey).
    int32_t Age = 0;
    // Row 0: a blank, then the columns' short names; then per airspace its
    // name and one cell per column (with the units when not empty).
    TReportGrid Grid;
    // The shown period, as the last airspace has it.
    TDateTime PeriodStart = 0, PeriodEnd = 0;
};

}  // namespace faldmark
