// Aggregates over the evaluation window (@TOTAL, @AVE, @MIN, @MAX, @LAST,
// @RUNTIME) and over each day of 96 rows (@DAILYTOT, @DAILYMEAN).
//
// An aggregate sees only the valid rows: a row whose flag says nothing was
// logged there holds whatever the grid held (0 before the first log, the
// last value through a missing day) and is no reading.  The result is
// valid when at least one row of its window (or day) was; the flag is set
// so at the first row and at every row after, as a series node sets it.
//
// The window aggregates make one pass over the window in EvalFirst and keep
// the result in Stored, which every EvalAt returns.
#pragma once

#include <optional>

#include "expr/expr.h"
#include "expr/seriesnodes.h"

namespace faldmark {

class TExprAggregate : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalAt(int32_t, uint8_t& valid) override {
        valid = StoredValid ? 1 : 0;
        return Stored;
    }

    bool StoredValid = false;

protected:
    // Evaluates arg 0 at `row` (kFirst: its EvalFirst) and hands its value
    // to `take` when valid; true when it was.  `in` is the flag the
    // function received, which every row starts from.
    template <class Take>
    bool TakeIfValid(int32_t row, uint8_t in, Take&& take) {
        uint8_t flag = in;
        const float v = ArgValue(0, row, flag);
        if (flag) take(v);
        return flag != 0;
    }
    // The same for rows after arg 0's EvalFirst: a plain or counter series
    // (`direct`) is read from its arrays, any other node through EvalAt.
    template <class Take>
    bool TakeIfValid(const std::optional<TSeriesWindow>& direct, int32_t row, uint8_t in, Take&& take) {
        if (!direct) return TakeIfValid(row, in, take);
        float v;
        if (!direct->Read(row, v)) return false;
        take(v);
        return true;
    }
    // Sets Stored and its validity, and the caller's flag from it.
    float Result(float value, bool anyValid, uint8_t& valid) {
        StoredValid = anyValid;
        valid = anyValid ? 1 : 0;
        return Stored = value;
    }
};

// The total of the valid rows.
class TExprTotal : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

// The mean of the valid rows; 0 when none is.
class TExprAve : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

// The lowest (highest) valid row; without one, the first row's value.
class TExprMin : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

class TExprMax : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

// The last valid value of the window; a window without one keeps the value
// of the window before (not valid).
class TExprLast : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

// Hours of running from a series of percent on-time per report interval.
class TExprRunTime : public TExprAggregate {
public:
    using TExprAggregate::TExprAggregate;
    float EvalFirst(uint8_t& valid) override;
};

// Base of the daily aggregates: each row gets the value of its day (a block
// of 96 rows from the window start).  A day is computed once per visit and
// its other rows are served from Stored, with the day's validity.
class TExprDaily : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    int32_t DayFirstRow = 0;
    int32_t DayLastRow = 0;
    bool StoredValid = false;

protected:
    static constexpr int32_t kDayRows = 96;
    // The day's value over the valid rows of first ... first + 95 (at first
    // row kFirst stands for the window's first row); `anyValid` tells
    // whether there was one.  `in` is the flag the function received.
    virtual float DayValue(int32_t first, uint8_t in, bool& anyValid) = 0;
    // Arg 0 at each row of the day from `first`, with the valid ones handed
    // to `take`; true when any was.
    template <class Take>
    bool ForValidRows(int32_t first, uint8_t in, Take&& take) {
        int32_t row = first == kFirst ? 0 : first;
        const int32_t end = row + kDayRows;
        bool any = false;
        for (; row < end; ++row) {
            uint8_t flag = in;
            const float v = ArgValue(0, first == kFirst && row == 0 ? kFirst : row, flag);
            if (flag) {
                take(v);
                any = true;
            }
        }
        return any;
    }
};

// The total of the valid rows of the day.
class TExprDailyTotal : public TExprDaily {
public:
    using TExprDaily::TExprDaily;

protected:
    float DayValue(int32_t first, uint8_t in, bool& anyValid) override;
};

// The mean of the valid rows of the day; 0 when none is.
class TExprDailyMean : public TExprDaily {
public:
    using TExprDaily::TExprDaily;

protected:
    float DayValue(int32_t first, uint8_t in, bool& anyValid) override;
};

}  // namespace faldmark
