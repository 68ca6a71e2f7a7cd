// The two ways trees are evaluated after a load: one value per day for
// report columns, one value per row for chart series.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace faldmark {

class TDataSeries;
class TEvalState;
class TExpr;

// Report columns.  For each day d of the load (state.NumDays days), every
// series shows only that day's 96 rows and NumDays is 1 while each tree
// evaluates with EvalFirst; `store(d, tree index, value, valid)` receives
// the result.  Afterwards NumDays stays 1 and the series show all rows again,
// so that a further EvalFirst sees the last day, as during the walk.
void EvalDaily(TEvalState& state, std::span<TDataSeries* const> series, std::span<TExpr* const> trees,
               const std::function<void(int32_t day, size_t tree, float value, bool valid)>& store);

// Chart series: EvalFirst once, then EvalAt(i) for each row i of `values`,
// the flag set to 1 before each; `valid` receives each row's flag.
void EvalRows(TExpr& tree, std::span<float> values, std::span<uint8_t> valid);

}  // namespace faldmark
