// Number conversions of the functions: rounding halves to even, with the
// errors raised for values that do not fit, and the power of @POWER.
#pragma once

#include <cstdint>

namespace faldmark {

// Raises "Range check error" when the rounded value does not fit 32 bits.
int32_t RoundToInt32(double v);
// Raises "Invalid floating point operation" when it does not fit 64 bits
// (or is not a number).
int64_t RoundToInt64(double v);

// base to the power exponent.  An exponent of 0 gives 1, a zero base with a
// positive exponent 0, an integral exponent is applied by multiplication.
// `defined` is false (and the result 0) for a negative base with a
// fractional exponent or a zero base with a negative exponent.
double Power(double base, double exponent, bool& defined);

}  // namespace faldmark
