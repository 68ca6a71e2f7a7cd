/*
 * @BITAND tests a rounded value against a mask fixed at the window's first row; @BITOR ORs the
 * rounded valid arguments of each row.
 */
#include "expr/bits.h"

#include "expr/exprmath.h"

namespace faldmark {

float TExprBitAnd::EvalFirst(uint8_t& valid) {
    // Mask and hit value are read only here, so EvalAt reuses them at every row of the window.
    Mask = RoundToInt32(Args[1]->EvalFirst(valid));
    HitValue = Args.size() >= 3 ? RoundToInt32(Args[2]->EvalFirst(valid)) : Mask;
    return Test(Args[0]->EvalFirst(valid), valid);
}

float TExprBitAnd::EvalAt(int32_t row, uint8_t& valid) { return Test(Args[0]->EvalAt(row, valid), valid); }

float TExprBitAnd::Test(float x, uint8_t& valid) const {
    // E.g. x 6.0 and mask 4: 6 & 4 is 4, a hit; x 3.0 gives 0, so the row turns invalid.
    if ((RoundToInt64(x) & int64_t{Mask}) != 0) return static_cast<float>(HitValue);
    valid = 0;
    return 0;
}

float TExprBitOr::Value(int32_t row, uint8_t& valid) {
    int32_t bits = 0;
    bool anyValid = false;
    for (size_t k = 0; k < Args.size(); ++k) {
        uint8_t argValid = 1;
        float v = ArgValue(k, row, argValid);
        if (argValid) {
            // Invalid arguments are skipped: @BITOR(1, invalid, 4) gives 5.
            bits |= RoundToInt32(v);
            anyValid = true;
        }
    }
    if (!anyValid) valid = 0;
    return static_cast<float>(bits);
}

}  // namespace faldmark
