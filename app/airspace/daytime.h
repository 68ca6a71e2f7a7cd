// Day arithmetic on date-times (days since 1899-12-30).  Report days begin at
// the site's day-start time; sums and differences of such values carry
// floating-point noise far below a millisecond, which must not turn a whole
// day into the day before.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/datetime.h"

namespace faldmark {

// Below a millisecond: the noise of adding times of day to day numbers.
inline constexpr double kDayNoise = 1e-8;

// The whole days of t, truncated toward zero.
inline int32_t WholeDays(TDateTime t) {
    return static_cast<int32_t>(std::trunc(t + (t >= 0 ? kDayNoise : -kDayNoise)));
}

// a is later than b by more than the noise.
inline bool Later(TDateTime a, TDateTime b) { return a > b + kDayNoise; }

// The last day boundary (a date + dayStart) not after t.
inline TDateTime LastDayBoundary(TDateTime t, TDateTime dayStart) {
    TDateTime boundary = WholeDays(t) + dayStart;
    if (Later(boundary, t)) boundary -= 1;
    return boundary;
}

}  // namespace faldmark
