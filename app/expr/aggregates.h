// Aggregates over the evaluation window (@TOTAL, @AVE, @MIN, @MAX, @LAST,
// @RUNTIME) and over each day of 96 rows (@DAILYTOT, @DAILYMEAN).
//
// The window aggregates make one pass over the window in EvalFirst and keep
// the result in Stored, which every EvalAt returns.  The validity flag is
// the caller's throughout the pass, so it ends as the last row left it.
#pragma once

#include "expr/expr.h"

namespace faldmark {

class TExprAggregate : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalAt(int32_t, uint8_t&) override { return Stored; }
};

// The first row counts whatever its validity; later rows only when valid.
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

// Start from the first row whatever its validity, then walk the window
// backwards taking valid rows only.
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
// of the window before.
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
// its other rows are served from Stored.
class TExprDaily : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    int32_t DayFirstRow = 0;
    int32_t DayLastRow = 0;

protected:
    static constexpr int32_t kDayRows = 96;
    // The day's value over rows first ... first + 95; at first row kFirst
    // stands for the window's first row.
    virtual float DayValue(int32_t first, uint8_t& valid) = 0;
};

// The total of every row of the day, valid or not.
class TExprDailyTotal : public TExprDaily {
public:
    using TExprDaily::TExprDaily;

protected:
    float DayValue(int32_t first, uint8_t& valid) override;
};

// The mean of the valid rows of the day; 0 when none is.
class TExprDailyMean : public TExprDaily {
public:
    using TExprDaily::TExprDaily;

protected:
    float DayValue(int32_t first, uint8_t& valid) override;
};

}  // namespace faldmark
