/*
 * Evaluates the arithmetic functions. All arguments of one call write into the same flag, and
 * their values are used whatever it says. @DIV, @MOD and @POWER keep their first argument,
 * evaluated only in EvalFirst when ArgIsConstant holds; @LINEAR fixes its line in EvalFirst.
 */
#include "expr/arith.h"

#include "expr/exprmath.h"

namespace faldmark {

float TExprSum::Value(int32_t row, uint8_t& valid) {
    float sum = 0;
    for (size_t k = 0; k < Args.size(); ++k) sum += ArgValue(k, row, valid);
    return sum;
}

float TExprMult::Value(int32_t row, uint8_t& valid) {
    float product = ArgValue(0, row, valid);
    for (size_t k = 1; k < Args.size(); ++k) product *= ArgValue(k, row, valid);
    return product;
}

float TExprMinus::Value(int32_t row, uint8_t& valid) {
    float result = ArgValue(0, row, valid);
    for (size_t k = 1; k < Args.size(); ++k) result -= ArgValue(k, row, valid);
    return result;
}

float TExprDiv::EvalFirst(uint8_t& valid) {
    FirstArg = Args[0]->EvalFirst(valid);
    FirstArgFixed = ArgIsConstant(0);
    return Divide(kFirst, valid);
}

float TExprDiv::EvalAt(int32_t row, uint8_t& valid) {
    if (!FirstArgFixed) FirstArg = Args[0]->EvalAt(row, valid);
    return Divide(row, valid);
}

float TExprDiv::Divide(int32_t row, uint8_t& valid) {
    // A zero divisor returns before arg 1 is evaluated for the row; @DIV(4, 10) gives 10 / 4 =
    // 2.5.
    if (FirstArg == 0) {
        valid = 0;
        return 0;
    }
    return static_cast<float>(ArgValue(1, row, valid) / FirstArg);
}

float TExprMod::EvalFirst(uint8_t& valid) {
    FirstArg = RoundToInt32(Args[0]->EvalFirst(valid));
    FirstArgFixed = ArgIsConstant(0);
    return Remainder(kFirst, valid);
}

float TExprMod::EvalAt(int32_t row, uint8_t& valid) {
    if (!FirstArgFixed) FirstArg = RoundToInt32(Args[0]->EvalAt(row, valid));
    return Remainder(row, valid);
}

float TExprMod::Remainder(int32_t row, uint8_t& valid) {
    if (FirstArg == 0) {
        valid = 0;
        return 0;
    }
    // x is rounded to 64 bits, and % truncates toward zero, so @MOD(3, 7.6) gives 8 % 3 = 2 and
    // @MOD(3, -7) gives -1.
    int64_t x = RoundToInt64(ArgValue(1, row, valid));
    if (FirstArg == -1) return 0;  // the one quotient that would not fit
    return static_cast<float>(x % FirstArg);
}

float TExprPower::EvalFirst(uint8_t& valid) {
    FirstArg = Args[0]->EvalFirst(valid);
    FirstArgFixed = ArgIsConstant(0);
    return Raise(kFirst, valid);
}

float TExprPower::EvalAt(int32_t row, uint8_t& valid) {
    if (!FirstArgFixed) FirstArg = Args[0]->EvalAt(row, valid);
    return Raise(row, valid);
}

float TExprPower::Raise(int32_t row, uint8_t& valid) {
    double exponent = ArgValue(1, row, valid);
    bool defined;
    // The defined flag that Power reports is not read, so valid keeps only what the two arguments
    // left in it.
    return static_cast<float>(Power(FirstArg, exponent, defined));
}

float TExprLinear::EvalFirst(uint8_t& valid) {
    double x1 = Args[1]->EvalFirst(valid);
    double y1 = Args[2]->EvalFirst(valid);
    // With three or four arguments, a and b are taken as slope and intercept, and a fourth is not
    // evaluated.
    if (Args.size() < 5) {
        Slope = x1;
        Intercept = y1;
    } else {
        double x2 = Args[3]->EvalFirst(valid);
        double y2 = Args[4]->EvalFirst(valid);
        if (x2 - x1 == 0) {
            Slope = 0;
            Intercept = 0;
            valid = 0;
        } else {
            // The points (0, 32) and (100, 212) give slope 180 / 100 = 1.8 and intercept 32 - 0 ×
            // 1.8 = 32.
            Slope = (y2 - y1) / (x2 - x1);
            Intercept = y1 - x1 * Slope;
        }
    }
    return static_cast<float>(Args[0]->EvalFirst(valid) * Slope + Intercept);
}

float TExprLinear::EvalAt(int32_t row, uint8_t& valid) {
    return static_cast<float>(Args[0]->EvalAt(row, valid) * Slope + Intercept);
}

}  // namespace faldmark
