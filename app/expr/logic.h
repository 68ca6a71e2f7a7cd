// Comparisons and logic: @EQ, @NE, @GT, @GE, @LT, @LE, @IF, @AND, @OR and
// @COMBINE.  True is 1, false 0; a value is true when it is above 0.
#pragma once

#include "expr/expr.h"

namespace faldmark {

// @EQ(a, b) and the comparisons derived from it, which change only Compare.
class TExprEQ : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;
    int32_t MinArgs() const override { return 2; }
    virtual bool Compare(float a, float b) const { return a == b; }

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

class TExprNE : public TExprEQ {
public:
    using TExprEQ::TExprEQ;
    bool Compare(float a, float b) const override { return a != b; }
};

class TExprGT : public TExprEQ {
public:
    using TExprEQ::TExprEQ;
    bool Compare(float a, float b) const override { return a > b; }
};

class TExprGE : public TExprEQ {
public:
    using TExprEQ::TExprEQ;
    bool Compare(float a, float b) const override { return a >= b; }
};

class TExprLT : public TExprEQ {
public:
    using TExprEQ::TExprEQ;
    bool Compare(float a, float b) const override { return a < b; }
};

class TExprLE : public TExprEQ {
public:
    using TExprEQ::TExprEQ;
    bool Compare(float a, float b) const override { return a <= b; }
};

// @IF(c, t, e): only the chosen branch is evaluated.
class TExprIf : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;
    int32_t MinArgs() const override { return 3; }

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

// @AND(a, b, ...) and @OR(a, b, ...): valid when a valid argument was
// counted; invalid arguments neither count nor end the walk.
class TExprAnd : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

class TExprOr : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

// @COMBINE(a, b, ...): the mean of the valid arguments; invalid when none is.
class TExprCombine : public TExprRowFunc {
public:
    using TExprRowFunc::TExprRowFunc;

protected:
    float Value(int32_t row, uint8_t& valid) override;
};

}  // namespace faldmark
