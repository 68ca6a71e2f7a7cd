/*
 * Report columns walk the load day by day, narrowing every series to one day before each tree's
 * EvalFirst; chart series evaluate one tree at each row. The narrowing and NumDays are shared
 * state, so the guard restores the series even when a tree throws.
 */
#include "expr/evaluate.h"

#include "expr/evalstate.h"
#include "expr/expr.h"
#include "sites/data.h"

namespace faldmark {

namespace {

// 96 rows of 900 seconds make one day.
constexpr int32_t kDayRows = 96;

// Shows all rows again however the walk ends (a range error stops it).
class ShowAllAtEnd {
public:
    explicit ShowAllAtEnd(std::span<TDataSeries* const> series) : series_(series) {}
    ~ShowAllAtEnd() {
        for (TDataSeries* s : series_) s->ShowAll();
    }

private:
    std::span<TDataSeries* const> series_;
};

}  // namespace

void EvalDaily(TEvalState& state, std::span<TDataSeries* const> series, std::span<TExpr* const> trees,
               const std::function<void(int32_t day, size_t tree, float value, bool valid)>& store) {
    const int32_t days = state.NumDays;
    ShowAllAtEnd showAll(series);
    for (int32_t day = 0; day < days; ++day) {
        // Day 2, for example, shows rows 192 to 287.
        for (TDataSeries* s : series) s->ShowRows(static_cast<size_t>(day) * kDayRows, kDayRows);
        state.NumDays = 1;
        for (size_t t = 0; t < trees.size(); ++t) {
            uint8_t valid = 1;
            float value = trees[t]->EvalFirst(valid);
            store(day, t, value, valid != 0);
        }
    }
    if (days > 0) state.NumDays = 1;
}

void EvalRows(TExpr& tree, std::span<float> values, std::span<uint8_t> valid) {
    uint8_t flag = 1;
    // Fixes the window's row offsets and constants before any EvalAt.
    tree.EvalFirst(flag);
    for (size_t i = 0; i < values.size(); ++i) {
        flag = 1;
        values[i] = tree.EvalAt(static_cast<int32_t>(i), flag);
        // Rows beyond the end of valid still get a value, only no flag.
        if (i < valid.size()) valid[i] = flag;
    }
}

}  // namespace faldmark
