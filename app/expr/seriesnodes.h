// Leaves that read a logged series of the airspace row by row: a plain
// series, a counter turned into increments per row ("^", "^^") and a series
// translated through a lookup table of the site ("%").
#pragma once

#include <optional>

#include "expr/expr.h"

namespace faldmark {

class TDataSeries;
class TExprTable;

// The rows of a series node's window as its EvalAt reads them, for a caller
// that walks every row of a window: no call per row.
class TSeriesWindow {
public:
    TSeriesWindow(const float* values, const uint8_t* flags, int64_t size, int64_t offset)
        : values_(values), flags_(flags), size_(size), offset_(offset) {}
    // True when row `row` of the window holds a logged value (its flag is
    // 1), which `value` then receives; a row outside the arrays holds none.
    bool Read(int32_t row, float& value) const {
        const int64_t i = offset_ + row;
        if (i < 0 || i >= size_ || flags_[i] != 1) return false;
        value = values_[i];
        return true;
    }

private:
    const float* values_;
    const uint8_t* flags_;
    int64_t size_;
    int64_t offset_;
};

class TExprSeries : public TExpr {
public:
    TExprSeries(TEvalState& state, std::string name, bool isTypeA);

    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;
    void Bind(TExprAirspace& owner) override;
    // The window fixed by the last EvalFirst when `node` is a plain or a
    // counter series (whose EvalAt only reads its row); nothing for any
    // other node.
    static std::optional<TSeriesWindow> WindowOf(const TExpr& node);

    std::string SeriesName;
    TDataSeries* Series = nullptr;  // the airspace's series, not owned
    bool IsTypeA;                   // an airspace-message series (type code "A...")
    int32_t Offset = 0;             // array index of the window's first row

protected:
    // Offset := rows shown - NumDays x 96.
    void FixOffset();
    // The value at an array index.  Rows outside the series' arrays (a
    // window longer than the load, a series never bound) read as 0, invalid.
    float ReadRow(int64_t index, uint8_t& valid) const;
    bool HasRow(int64_t index) const;
};

class TExprRSeries : public TExprSeries {
public:
    TExprRSeries(TEvalState& state, std::string name, bool isTypeA, bool wide);

    // Turns the counter readings into the increase per row, in place in the
    // series' own array, once per load.
    void Prepare() override;

    bool Wide;  // "^^": the larger threshold
};

class TExprTableSeries : public TExprSeries {
public:
    TExprTableSeries(TEvalState& state, std::string name, bool isTypeA, const TExprTable* table);

    // Leaves the flag as it was, unless the row is outside the arrays.
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    const TExprTable* Table;  // the site's table of that name, or null

private:
    float Translate(float value) const;
};

}  // namespace faldmark
