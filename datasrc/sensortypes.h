// The sensor types of the controllers: for each type index its name, units
// character, number of decimals and the integer conversion from the raw
// 16-bit reading to a scaled value (v stands for v x 10^-decimals).
//
// Conversions are 16-bit integer arithmetic exactly as the controllers do it;
// a reading outside what the sensor can give converts to the fault marker.
#pragma once

#include <cstdint>

namespace rillog::Wendal1 {

// The controller's fault marker (0x8001 as a 16-bit word).
inline constexpr int16_t kFault = -32767;
// The missing value of airspace messages.
inline constexpr int16_t kAsmMissing = 32767;

// p = a*b in 32 bits; q and r truncated toward zero; q + (2r)/c, truncated
// to 16 bits.  Rounds halves away from zero.
int16_t MulDiv(int16_t a, int16_t b, int16_t c);
// MulDiv with p = a.
int16_t Div(int16_t a, int16_t c);

// Raw 16-bit reading -> scaled value or kFault.
using TConverter = int16_t (*)(int16_t raw);

enum TSensorTypeIndex : uint8_t {
    stNone = 0,
    stPot = 1,
    stTs4C = 2,
    stTs4F = 3,
    stRhs5V = 4,
    stSpud = 5,
    stRhs1V = 6,
    stTs1V = 7,
    stNcTrip = 8,
    stAks33L = 9,
    stAks33H = 10,
    stTs1V2 = 11,
    stLight1 = 12,
    stTs1V2F = 13,
    stTs1KF = 14,
    st420mA = 15,
    stMiniRt = 16,
    stPt1K = 17,
    stPt1KF = 18,
    stTsShtC = 19,
    stTsShtF = 20,
    stCt50A = 21,
    stSdpl = 22,
    stSdpl05 = 23,
};
inline constexpr unsigned kNumSensorTypes = 24;

struct TSensorType {
    const char* name;
    char units;
    int8_t decimals;
    TConverter convert;
};

// The table entry of a type index; an index of 24 or more is NONE.
const TSensorType& SensorType(unsigned index);

// Entry i (10..243) of the TS4 thermistor table, tenths of a degree Celsius.
int16_t Ts4Table(unsigned i);

// The current-transformer scale of CT50A.  Nothing in the library sets it,
// so CT50A readings convert to 0 until a caller does.
void SetCurrentScale(uint8_t scale);
uint8_t CurrentScale();

}  // namespace rillog::Wendal1
