/*
 * @CHANGE and @NEGCHANGE compare each row's value with the previous row's value.
 */
#include "expr/changes.h"

namespace faldmark {

float TExprChange::EvalFirst(uint8_t& valid) {
    // Limit is fixed once per window from the first row of its argument.
    Limit = Args[0]->EvalFirst(valid);
    Args[1]->EvalFirst(valid);
    return 0;
}

float TExprChange::EvalAt(int32_t row, uint8_t& valid) {
    if (row == 0) return 0;
    float previous = Args[1]->EvalAt(row - 1, valid);
    float d = previous - Args[1]->EvalAt(row, valid);
    // E.g. limit 10, previous 50, current 35: d is 15, above the limit, so 0.
    return d > Limit || -d > Limit ? 0.0f : d;
}

float TExprNegChange::EvalFirst(uint8_t& valid) {
    Args[0]->EvalFirst(valid);
    return 0;
}

float TExprNegChange::EvalAt(int32_t row, uint8_t& valid) {
    if (row == 0) return 0;
    float previous = Args[0]->EvalAt(row - 1, valid);
    float d = previous - Args[0]->EvalAt(row, valid);
    return d >= 0 ? d : 0.0f;
}

}  // namespace faldmark
