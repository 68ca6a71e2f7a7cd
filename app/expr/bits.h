// Bit tests of controller status words: @BITAND and @BITOR.  Values are
// rounded to integers, halves to even.
#pragma once

#include "expr/expr.h"

namespace faldmark {

// @BITAND(x, mask[, value]): value (the mask when absent) when x has a bit
// of the mask set, else 0 and invalid.  Mask and value are fixed per window.
class TExprBitAnd : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 2; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    int32_t Mask = 0;
    int32_t HitValue = 0;

private:
    float Test(float x, uint8_t& valid) const;
};

// @BITOR(a, b, ...): the OR of the valid arguments; invalid when none is.
class TExprBitOr : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

}  // namespace faldmark
