// The report as text for other programs: the "Save Data" CSV file of an
// airspace's report and the clipboard texts of the report grid and of the
// overview.  The grids' last column is an on-screen filler and is left out.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "airspace/qkviews.h"
#include "platform/datetime.h"

namespace faldmark {

class TAirspace;
class TOverview;

// Line 1 the column headings (comma text, double quotes removed), then per
// view its name and its cells as shown (value, a blank and the units), then
// with batches per historical batch its cells.  Cells are not quoted.
QString SaveDataText(const TAirspace& airspace, bool withBatches);

// The grid's rows as the window draws them: each view's cells with a blank
// between value and units; the heading, batch rows and filler as they are.
std::vector<QStringList> ShownRows(const TAirspace& airspace, const TReportGrid& grid);

// A grid cell for the clipboard: the column's units dropped and everything
// after the last digit, so "21.5 C" gives "21.5" and "N/A" an empty cell.
QString CopiedCell(const QString& cell, const QString& units);

// The report grid as shown (with or without batch rows), tab-separated, in
// the formats on screen (fs): the heading row as it is, every other row's
// cells after the first copied with their figures in fs, a batch row's
// start date in fs.  No cell keeps blanks around it.
QString CopyReportText(const TAirspace& airspace, const TReportGrid& grid, const TFormatSettings& fs);

// The overview with its heading: "Site:", "Start:" and "End:" each with a
// tab and the site's name or the shown period's ends (date and time in fs),
// then the grid as CopyReportText writes it (the heading's first cell
// empty).
QString CopyOverviewText(const TOverview& overview, const QString& siteName, const TFormatSettings& fs);

}  // namespace faldmark
