/*
 * Computes the window and daily aggregates. A window aggregate runs arg 0's EvalFirst before
 * reading rows, then reads later rows from a series node's arrays when WindowOf finds one and
 * through EvalAt otherwise, and keeps one result for every EvalAt. A daily aggregate recomputes
 * only when a row leaves its cached day.
 */
#include "expr/aggregates.h"

#include "expr/evalstate.h"
#include "expr/seriesnodes.h"

namespace faldmark {

float TExprTotal::EvalFirst(uint8_t& valid) {
    const uint8_t in = valid;
    const int32_t rows = WindowRows();
    float total = 0;
    const auto add = [&](float v) { total += v; };
    // Row 0 comes from arg 0's EvalFirst through kFirst, so the loop starts at row 1; each row
    // starts again from the incoming flag.
    bool any = TakeIfValid(kFirst, in, add);
    const auto direct = TExprSeries::WindowOf(*Args[0]);
    for (int32_t r = 1; r < rows; ++r) any |= TakeIfValid(direct, r, in, add);
    return Result(total, any, valid);
}

float TExprAve::EvalFirst(uint8_t& valid) {
    const uint8_t in = valid;
    const int32_t rows = WindowRows();
    uint8_t setUp = in;
    // Called only to set arg 0 up for the window; its value is dropped and row 0 is read again
    // below.
    Args[0]->EvalFirst(setUp);
    const auto direct = TExprSeries::WindowOf(*Args[0]);
    float sum = 0;
    int32_t count = 0;
    for (int32_t r = 0; r < rows; ++r)
        TakeIfValid(direct, r, in, [&](float v) {
            sum += v;
            ++count;
        });
    // No valid row divides by 1 and returns 0, invalid; valid rows 2 and 4 give 6 / 2 = 3.
    return Result(sum / static_cast<float>(count > 0 ? count : 1), count > 0, valid);
}

namespace {

// The lowest (or highest) valid row of the window; without one, the value
// of its first row.
template <class Better>
float Extreme(TExpr& arg, int32_t rows, uint8_t in, bool& any, Better better) {
    uint8_t flag = in;
    // m starts as the first row's value even when invalid, which is what an all-invalid window
    // returns; after that the first valid row replaces it, and later ones replace it only when
    // strictly better.
    float m = arg.EvalFirst(flag);
    any = flag != 0;
    if (const auto direct = TExprSeries::WindowOf(arg)) {
        for (int32_t r = rows - 1; r >= 0; --r) {
            float v;
            if (!direct->Read(r, v)) continue;
            if (!any || better(v, m)) m = v;
            any = true;
        }
        return m;
    }
    for (int32_t r = rows - 1; r >= 0; --r) {
        flag = in;
        const float v = arg.EvalAt(r, flag);
        if (!flag) continue;
        if (!any || better(v, m)) m = v;
        any = true;
    }
    return m;
}

}  // namespace

float TExprMin::EvalFirst(uint8_t& valid) {
    bool any = false;
    const float m = Extreme(*Args[0], WindowRows(), valid, any, [](float v, float m) { return v < m; });
    return Result(m, any, valid);
}

float TExprMax::EvalFirst(uint8_t& valid) {
    bool any = false;
    const float m = Extreme(*Args[0], WindowRows(), valid, any, [](float v, float m) { return v > m; });
    return Result(m, any, valid);
}

float TExprLast::EvalFirst(uint8_t& valid) {
    const uint8_t in = valid;
    const int32_t rows = WindowRows();
    uint8_t setUp = in;
    Args[0]->EvalFirst(setUp);
    const auto direct = TExprSeries::WindowOf(*Args[0]);
    float last = Stored;
    bool any = false;
    for (int32_t r = 0; r < rows; ++r) any |= TakeIfValid(direct, r, in, [&](float v) { last = v; });
    return Result(last, any, valid);
}

float TExprRunTime::EvalFirst(uint8_t& valid) {
    const uint8_t in = valid;
    const int32_t rows = WindowRows();
    const double interval = State.ReportInterval;
    uint8_t setUp = in;
    Args[0]->EvalFirst(setUp);
    const auto direct = TExprSeries::WindowOf(*Args[0]);
    float seconds = 0;
    bool any = false;
    for (int32_t r = 0; r < rows; ++r)
        any |= TakeIfValid(direct, r, in, [&](float v) {
            // Each valid row adds its percent of one report interval, and a value of 0 or less
            // adds nothing: at an interval of 900, four rows at 50 give 1800, returned as 0.5.
            if (v > 0) seconds = static_cast<float>(seconds + v * interval / 100.0);
        });
    return Result(seconds / 3600.0f, any, valid);
}

float TExprDaily::EvalFirst(uint8_t& valid) {
    DayFirstRow = 0;
    DayLastRow = kDayRows - 1;
    // Day 0 is cached here, so EvalAt serves rows 0 to 95 from Stored.
    Stored = DayValue(kFirst, valid, StoredValid);
    valid = StoredValid ? 1 : 0;
    return Stored;
}

float TExprDaily::EvalAt(int32_t row, uint8_t& valid) {
    if (row < DayFirstRow || row > DayLastRow) {
        // Row 200 gives 192, caching rows 192 to 287; rows inside the cached day return Stored
        // without evaluating arg 0.
        const int32_t first = row / kDayRows * kDayRows;
        DayFirstRow = first;
        DayLastRow = first + kDayRows - 1;
        Stored = DayValue(first, valid, StoredValid);
    }
    valid = StoredValid ? 1 : 0;
    return Stored;
}

float TExprDailyTotal::DayValue(int32_t first, uint8_t in, bool& anyValid) {
    float total = 0;
    anyValid = ForValidRows(first, in, [&](float v) { total += v; });
    return total;
}

float TExprDailyMean::DayValue(int32_t first, uint8_t in, bool& anyValid) {
    double sum = 0;
    int32_t count = 0;
    anyValid = ForValidRows(first, in, [&](float v) {
        sum += v;
        ++count;
    });
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

}  // namespace faldmark
