// The rows of an airspace report: the views (the last 1, 7, 14 and 30 days
// and the current batch) and the historical batches, and the grid of texts
// the window shows them in.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/datetime.h"

namespace faldmark {

class TView {
public:
    enum Kind : uint8_t { kPeriod = 0, kCurrentBatch = 1 };

    QString Name;  // the row caption
    uint8_t Kind = kPeriod;
    TDateTime Start = 0, End = 0;
    // One text per report column: the formatted mean or "N/A"; empty until
    // the report is computed.
    QStringList Cells;
    // Model low, value and high text per report column.
    std::array<QStringList, 3> ModelCells;
    bool HasModel = false;
};

// One historical batch: a batch file of the airspace.
class TBatch {
public:
    TDateTime Start = 0;  // date of the first data line
    TDateTime End = 0;    // date of the last data line
    // Cell 0 the start date; then one text per report column ("mean units",
    // empty when the file has no such column).
    QStringList Cells;
    QString Path;
};

// The report grid as the window holds it: row 0 the column headers, then one
// row per view, then (when shown) one row per batch.  Column 0 holds the row
// captions, then one column per report column, then an empty filler column.
struct TReportGrid {
    std::vector<QStringList> Rows;
    int ViewRows = 0;
    int BatchRows = 0;
};

// How a view's value stands against its model band.
enum class TModelBand { None, Within, Above, Below };

}  // namespace faldmark
