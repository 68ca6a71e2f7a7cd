#include "expr/aggregates.h"

#include "expr/evalstate.h"

namespace faldmark {

float TExprTotal::EvalFirst(uint8_t& valid) {
    const int32_t rows = WindowRows();
    float total = Args[0]->EvalFirst(valid);
    for (int32_t r = 1; r < rows; ++r) {
        float v = Args[0]->EvalAt(r, valid);
        if (valid) total += v;
    }
    return Stored = total;
}

float TExprAve::EvalFirst(uint8_t& valid) {
    const int32_t rows = WindowRows();
    Args[0]->EvalFirst(valid);
    float sum = 0;
    int32_t count = 0;
    for (int32_t r = 0; r < rows; ++r) {
        float v = Args[0]->EvalAt(r, valid);
        if (valid) {
            sum += v;
            ++count;
        }
    }
    return Stored = sum / static_cast<float>(count > 0 ? count : 1);
}

float TExprMin::EvalFirst(uint8_t& valid) {
    float m = Args[0]->EvalFirst(valid);
    for (int32_t r = WindowRows() - 1; r >= 0; --r) {
        float v = Args[0]->EvalAt(r, valid);
        if (valid && v < m) m = v;
    }
    return Stored = m;
}

float TExprMax::EvalFirst(uint8_t& valid) {
    float m = Args[0]->EvalFirst(valid);
    for (int32_t r = WindowRows() - 1; r >= 0; --r) {
        float v = Args[0]->EvalAt(r, valid);
        if (valid && v > m) m = v;
    }
    return Stored = m;
}

float TExprLast::EvalFirst(uint8_t& valid) {
    const int32_t rows = WindowRows();
    Args[0]->EvalFirst(valid);
    for (int32_t r = 0; r < rows; ++r) {
        float v = Args[0]->EvalAt(r, valid);
        if (valid) Stored = v;
    }
    return Stored;
}

float TExprRunTime::EvalFirst(uint8_t& valid) {
    const int32_t rows = WindowRows();
    const double interval = State.ReportInterval;
    Args[0]->EvalFirst(valid);
    float seconds = 0;
    for (int32_t r = 0; r < rows; ++r) {
        float v = Args[0]->EvalAt(r, valid);
        if (v > 0) seconds = static_cast<float>(seconds + v * interval / 100.0);
    }
    return Stored = seconds / 3600.0f;
}

float TExprDaily::EvalFirst(uint8_t& valid) {
    DayFirstRow = 0;
    DayLastRow = kDayRows - 1;
    return Stored = DayValue(kFirst, valid);
}

float TExprDaily::EvalAt(int32_t row, uint8_t& valid) {
    if (DayFirstRow <= row && row <= DayLastRow) return Stored;
    const int32_t first = row / kDayRows * kDayRows;
    DayFirstRow = first;
    DayLastRow = first + kDayRows - 1;
    return Stored = DayValue(first, valid);
}

float TExprDailyTotal::DayValue(int32_t first, uint8_t& valid) {
    float total;
    int32_t row;
    if (first == kFirst) {
        total = Args[0]->EvalFirst(valid);
        row = 1;
    } else {
        total = 0;
        row = first;
    }
    const int32_t end = (first == kFirst ? 0 : first) + kDayRows;
    for (; row < end; ++row) total += Args[0]->EvalAt(row, valid);
    return total;
}

float TExprDailyMean::DayValue(int32_t first, uint8_t& valid) {
    double sum = 0;
    int32_t count = 0;
    int32_t row = first == kFirst ? 0 : first;
    const int32_t end = row + kDayRows;
    if (first == kFirst) {
        float v = Args[0]->EvalFirst(valid);
        if (valid) {
            sum += v;
            ++count;
        }
        ++row;
    }
    for (; row < end; ++row) {
        float v = Args[0]->EvalAt(row, valid);
        if (valid) {
            sum += v;
            ++count;
        }
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

}  // namespace faldmark
