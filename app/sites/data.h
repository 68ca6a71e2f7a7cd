// One logged series of an airspace as the last grid load expanded it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/datetime.h"

namespace faldmark {

// The airspace creates one per series its expressions read, fills it once per
// load and frees the rows after the report or chart is built.  Expressions
// read `Values` and `Flags`, which show either all rows of the load or, while
// report columns are evaluated day by day, one day's slice of them; the
// slice is a view, so no row is copied.
class TDataSeries {
public:
    explicit TDataSeries(std::string name) : Name(std::move(name)) {}
    TDataSeries(const TDataSeries&) = delete;
    TDataSeries& operator=(const TDataSeries&) = delete;

    // Series name as in the log manager's names.
    std::string Name;
    // Set once the counter conversion has rewritten `Values` in place, so
    // that it runs once per load; a new load clears it.
    bool Prepared = false;
    // One entry per grid row shown; a flag of 1 marks a row with a logged value.
    std::span<float> Values;
    std::span<uint8_t> Flags;

    // Makes room for a new load of `rows` rows (values 0, flags 0), shows all
    // of them and clears `Prepared`.
    void Resize(size_t rows);
    void SetRow(size_t row, float value, uint8_t flag) {
        rows_[row] = value;
        flags_[row] = flag;
    }
    // Rows of the load, whatever is shown.
    size_t LoadedRows() const { return rows_.size(); }
    bool HasData() const { return !rows_.empty(); }

    // Shows `count` rows of the load from `first` (clipped to the load).
    void ShowRows(size_t first, size_t count);
    void ShowAll() { ShowRows(0, rows_.size()); }

    // Frees the rows of the load; the series stays, empty.
    void Free();

private:
    std::vector<float> rows_;
    std::vector<uint8_t> flags_;
};

// Grid rows of some of the site's series as the library expanded them: a
// grid load keeps its rows here before it hands them to its series, and the
// overview loads the series of all airspaces into one such grid at once,
// which each airspace's load then copies from.  The library decodes every
// logged channel of a log file whatever is asked, so one load for all
// airspaces costs about what one airspace's load costs.
class TGridRows {
public:
    // Logged time of row 0 and the interval in seconds.
    rillog::TDateTime Start = 0;
    int Interval = 0;
    // Logged time of each row.
    std::vector<rillog::TDateTime> Times;
    // Per library series index: one value and one flag per row, or nothing
    // when that series was not loaded.
    std::vector<std::vector<float>> Values;
    std::vector<std::vector<uint8_t>> Flags;

    size_t Rows() const { return Times.size(); }
    bool Has(int index) const { return index >= 0 && static_cast<size_t>(index) < Values.size() && !Values[index].empty(); }
    // The first row of `rows` rows from logged time `start` at `interval`
    // when this grid holds them all, for every index of `indices` that is
    // not -1; false otherwise.
    bool Covers(rillog::TDateTime start, int interval, size_t rows, const std::vector<int>& indices, size_t& first) const;
};

}  // namespace faldmark
