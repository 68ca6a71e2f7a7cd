// Leaves without rows: a number, a stored property of the current airspace
// ("~" prefix) and the built-in names NumDays and Interval.
#pragma once

#include "expr/expr.h"

namespace faldmark {

class TExprConst : public TExpr {
public:
    TExprConst(TEvalState& state, float value) : TExpr(state), Value(value) {}

    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    float Value;
};

// Reads its value from the current airspace's section of site.ini at every
// EvalFirst (default 1), so an edited property counts at the next report.
class TExprFixed : public TExprConst {
public:
    TExprFixed(TEvalState& state, std::string propertyName)
        : TExprConst(state, 0), PropertyName(std::move(propertyName)) {}

    float EvalFirst(uint8_t& valid) override;

    std::string PropertyName;
};

// "NumDays": the days of the current window; "Interval": 900, the grid
// interval in seconds whatever the report interval setting.
class TExprGlob : public TExprFixed {
public:
    using TExprFixed::TExprFixed;

    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

private:
    float Current() const;
};

}  // namespace faldmark
