/*
 * Rounding and power helpers shared by the function nodes; results that do not fit raise
 * EExprError instead of converting.
 */
#include "expr/exprmath.h"

#include <cmath>

#include "expr/exprerror.h"

namespace faldmark {

int32_t RoundToInt32(double v) {
    double r = std::nearbyint(v);  // the default rounding mode: halves to even
    // Written as a negated test so that NaN also fails and raises.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw EExprError("Range check error");
    return static_cast<int32_t>(r);
}

int64_t RoundToInt64(double v) {
    double r = std::nearbyint(v);
    // The upper bound is exclusive because 2^63 is a double but no int64.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw EExprError("Invalid floating point operation");
    return static_cast<int64_t>(r);
}

namespace {

// Square and multiply; a negative exponent takes the reciprocal.
double IntPower(double base, int64_t exponent) {
    uint64_t n = exponent < 0 ? static_cast<uint64_t>(-exponent) : static_cast<uint64_t>(exponent);
    double result = 1.0;
    while (n > 0) {
        if (n & 1) result *= base;
        n >>= 1;
        // The last squaring is skipped as no further bit needs it. E.g. 2^5: result 2, base 4,
        // then 16, result 32.
        if (n) base *= base;
    }
    return exponent < 0 ? 1.0 / result : result;
}

}  // namespace

double Power(double base, double exponent, bool& defined) {
    defined = true;
    // This comes first, so 0^0 is 1.
    if (exponent == 0) return 1.0;
    if (base == 0 && exponent > 0) return 0.0;
    if (base == 0 && exponent < 0) {
        defined = false;
        return 0.0;
    }
    // Integral exponents go by multiplication, which also lets a negative base through: (-2)^3 is
    // -8.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, static_cast<int64_t>(exponent));
    // Also catches a NaN base.
    if (!(base > 0)) {
        defined = false;
        return 0.0;
    }
    return std::exp(exponent * std::log(base));
}

}  // namespace faldmark
