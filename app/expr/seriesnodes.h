// Leaves that read a logged series of the airspace row by row: a plain
// series, a counter turned into increments per row ("^", "^^") and a series
// translated through a lookup table of the site ("%").
#pragma once

#include "expr/expr.h"

namespace faldmark {

class TDataSeries;
class TExprTable;

class TExprSeries : public TExpr {
public:
    TExprSeries(TEvalState& state, std::string name, bool isTypeA);

    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;
    void Bind(TExprAirspace& owner) override;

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
