/*
 * Comparison and logic nodes compute through Value of TExprRowFunc, so the first row and later
 * rows go the same way.
 */
#include "expr/logic.h"

namespace faldmark {

float TExprEQ::Value(int32_t row, uint8_t& valid) {
    float a = ArgValue(0, row, valid);
    float b = ArgValue(1, row, valid);
    // Both arguments write the caller's flag; no separate validity is kept per argument.
    return Compare(a, b) ? 1.0f : 0.0f;
}

float TExprIf::Value(int32_t row, uint8_t& valid) {
    // The condition also writes the flag before the chosen branch does.
    return ArgValue(0, row, valid) > 0 ? ArgValue(1, row, valid) : ArgValue(2, row, valid);
}

float TExprAnd::Value(int32_t row, uint8_t& valid) {
    valid = 0;
    bool ok = true;
    int count = 0;
    for (size_t k = 0; k < Args.size(); ++k) {
        uint8_t argValid = 1;
        // Once one argument is false the others are not evaluated; the next
        // one then counts as valid and ends the walk.
        if (ok) ok = ArgValue(k, row, argValid) > 0;
        if (argValid) {
            valid = 1;
            ++count;
            if (!ok) break;
        }
    }
    // E.g. @AND(1, 0, x): 1 counts, 0 counts and ends the walk, so x is never read; result 0,
    // valid.
    return count > 0 && ok ? 1.0f : 0.0f;
}

float TExprOr::Value(int32_t row, uint8_t& valid) {
    valid = 0;
    bool ok = false;
    int count = 0;
    for (size_t k = 0; k < Args.size(); ++k) {
        uint8_t argValid = 1;
        if (!ok) ok = ArgValue(k, row, argValid) > 0;
        if (argValid) {
            valid = 1;
            ++count;
            if (ok) break;
        }
    }
    // E.g. @OR(0, 1, x): 0 counts, 1 counts and ends the walk; result 1, valid.
    return count > 0 && ok ? 1.0f : 0.0f;
}

float TExprCombine::Value(int32_t row, uint8_t& valid) {
    valid = 0;
    float sum = 0;
    int count = 0;
    for (size_t k = 0; k < Args.size(); ++k) {
        uint8_t argValid = 1;
        float v = ArgValue(k, row, argValid);
        if (argValid) {
            sum += v;
            ++count;
            valid = 1;
        }
    }
    // E.g. (2, invalid, 4) averages the two valid values to 3.
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

}  // namespace faldmark
