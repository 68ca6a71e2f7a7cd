// Changes from one row to the next: @CHANGE and @NEGCHANGE.  They are meant
// for rows; the first row of a window (and EvalFirst) gives 0.
#pragma once

#include "expr/expr.h"

namespace faldmark {

// @CHANGE(limit, s): the previous value minus the current one, or 0 when
// that step is larger than the limit either way.
class TExprChange : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 2; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    float Limit = 0;
};

// @NEGCHANGE(s): how much s fell since the previous row, 0 when it rose.
class TExprNegChange : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;
};

}  // namespace faldmark
