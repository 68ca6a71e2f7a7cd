/*
 * Keeps a series' loaded rows and the window of them that Values and Flags show, and tests whether
 * a grid of rows holds a requested stretch of rows.
 */
#include "sites/data.h"

#include <algorithm>
#include <cmath>

namespace faldmark {

void TDataSeries::Resize(size_t rows) {
    rows_.assign(rows, 0.0f);
    flags_.assign(rows, 0);
    Prepared = false;
    ShowAll();
}

void TDataSeries::ShowRows(size_t first, size_t count) {
    first = std::min(first, rows_.size());
    // Clipped to the load: with 100 rows, ShowRows(90, 20) shows rows 90 to 99, and a first past
    // the end shows none.
    count = std::min(count, rows_.size() - first);
    Values = std::span<float>(rows_.data() + first, count);
    Flags = std::span<uint8_t>(flags_.data() + first, count);
}

void TDataSeries::Free() {
    // Swapping with empty vectors releases the memory, which clear would keep.
    std::vector<float>().swap(rows_);
    std::vector<uint8_t>().swap(flags_);
    Values = {};
    Flags = {};
}

bool TGridRows::Covers(rillog::TDateTime start, int interval, size_t rows, const std::vector<int>& indices,
                       size_t& first) const {
    if (interval != Interval || interval <= 0) return false;
    // Offset from Start in rows: a start 120 seconds after Start at an interval of 60 gives 2.
    const double at = (start - Start) * rillog::kSecsPerDay / interval;
    const double row = std::round(at);
    // On a row of this grid (to well under a second), and all rows inside it.
    if (row < 0 || std::fabs(at - row) * interval > 0.01 || row + static_cast<double>(rows) > static_cast<double>(Rows()))
        return false;
    for (int index : indices)
        if (index >= 0 && !Has(index)) return false;
    first = static_cast<size_t>(row);
    return true;
}

}  // namespace faldmark
