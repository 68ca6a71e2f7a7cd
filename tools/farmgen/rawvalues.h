// Raw readings for wanted engineering values: the inverse of the sensor
// conversions, found by searching the readings 0-1023 a sensor can give.
#pragma once

#include <cstdint>

namespace rillog::farmgen {

// The reading whose conversion comes nearest to value (in the type's units,
// for example 21.5 for 21.5 degrees).  Types without a range (NONE, NCTRIP)
// give the value itself, rounded.
int16_t RawFor(unsigned type, double value);

// The lowest and highest engineering value a type can report.
void TypeRange(unsigned type, double& low, double& high);
// The lowest and highest reading 0-1023 that converts without a fault.
void RawRange(unsigned type, int16_t& low, int16_t& high);

}  // namespace rillog::farmgen
