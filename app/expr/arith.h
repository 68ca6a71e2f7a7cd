// Arithmetic functions: @SUM (@PLUS), @MULT, @MINUS, @DIV, @MOD, @POWER, @LINEAR.
#pragma once

#include "expr/expr.h"

namespace faldmark {

// The sum of all arguments; invalid ones are added like valid ones.
class TExprSum : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

// The first argument times each following one.
class TExprMult : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;
    int32_t MinArgs() const override { return 2; }

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

// The first argument minus each following one.
class TExprMinus : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

// @DIV(d, x) = x / d: the divisor comes first.  A divisor of 0 gives 0,
// invalid.  A constant divisor is evaluated once per window.
class TExprDiv : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 2; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    bool FirstArgFixed = false;
    double FirstArg = 0;

private:
    float Divide(int32_t row, uint8_t& valid);
};

// @MOD(d, x): the remainder of round(x) divided by round(d), with the sign
// of x.  A divisor of 0 gives 0, invalid.
class TExprMod : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 2; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    bool FirstArgFixed = false;
    int32_t FirstArg = 0;

private:
    float Remainder(int32_t row, uint8_t& valid);
};

// @POWER(b, e) = b to the power e; an undefined power is 0, flag unchanged.
class TExprPower : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 2; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    bool FirstArgFixed = false;
    double FirstArg = 0;

private:
    float Raise(int32_t row, uint8_t& valid);
};

// @LINEAR(x, a, b) = x * a + b; @LINEAR(x, x1, y1, x2, y2) is the line
// through two points.  The line is fixed at the window's first row.
class TExprLinear : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    int32_t MinArgs() const override { return 3; }
    float EvalFirst(uint8_t& valid) override;
    float EvalAt(int32_t row, uint8_t& valid) override;

    double Slope = 0;
    double Intercept = 0;
};

}  // namespace faldmark
