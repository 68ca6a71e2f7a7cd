/*
 * Converts raw 16-bit controller readings into scaled values, one converter per sensor type, using
 * 16-bit integer arithmetic built on MulDiv and Div, which round halves away from zero. Most
 * converters first test the reading as unsigned, so a negative raw counts as large, against the
 * range the sensor can give and return kFault outside it. kTypes ties each TSensorTypeIndex to its
 * name, units, decimals and converter, and SensorType hands out its entries. The CT50A converter
 * reads a scale kept in this file and set only through SetCurrentScale.
 */
#include "sensortypes.h"

namespace rillog::Wendal1 {

namespace {

// Starts at 0, so ConvCt50A gives 0 for every reading until SetCurrentScale is called.
uint8_t gCurrentScale = 0;

inline int16_t I16(int32_t v) { return static_cast<int16_t>(v); }

// MulDiv before the result is cut to 16 bits.
int32_t MulDivWide(int16_t a, int16_t b, int16_t c) {
    int32_t p = static_cast<int32_t>(a) * b;
    // The remainder keeps the sign of p, so (2r)/c is -1, 0 or 1: 3/2 gives 1 + 2/2 = 2, -3/2
    // gives -1 + (-2)/2 = -2, and 100*495/1023 gives 48 with remainder 396, where 792/1023 = 0
    // leaves 48.
    return p / c + (2 * (p % c)) / c;
}

// Tenths of a degree Celsius for the TS4 thermistor; entries 0-9 and 244 on
// are never reached (the readings are refused before).
constexpr int16_t kTs4First = 10;
constexpr int16_t kTs4[] = {
    -384, -369, -355, -342, -330, -318, -307, -297, -287, -278, -269, -260, -251, -243, -236, -228,  // 10-25
    -221, -213, -206, -200, -193, -187, -180, -174, -168, -162, -157, -151, -145, -140, -134, -129,  // 26-41
    -124, -119, -114, -109, -104, -99, -94, -90, -85, -80, -76, -71, -67, -63, -58, -54,  // 42-57
    -50, -46, -41, -37, -33, -29, -25, -21, -17, -13, -9, -5, -1, 2, 6, 10,  // 58-73
    14, 17, 21, 25, 29, 32, 36, 39, 43, 47, 50, 54, 58, 61, 65, 68,  // 74-89
    72, 75, 79, 82, 86, 89, 92, 96, 99, 103, 106, 110, 113, 117, 120, 123,  // 90-105
    127, 130, 134, 137, 140, 144, 147, 151, 154, 157, 161, 164, 168, 171, 175, 178,  // 106-121
    181, 185, 188, 192, 195, 199, 202, 206, 209, 213, 216, 220, 223, 227, 230, 234,  // 122-137
    237, 241, 244, 248, 252, 255, 259, 262, 266, 270, 273, 277, 281, 285, 288, 292,  // 138-153
    296, 300, 304, 308, 312, 315, 319, 323, 327, 331, 336, 340, 344, 348, 352, 356,  // 154-169
    361, 365, 369, 373, 378, 382, 387, 391, 396, 400, 405, 410, 415, 419, 424, 429,  // 170-185
    434, 439, 444, 449, 455, 460, 465, 471, 476, 482, 487, 493, 499, 505, 511, 517,  // 186-201
    523, 530, 536, 543, 549, 556, 563, 570, 577, 585, 592, 600, 608, 616, 624, 633,  // 202-217
    642, 650, 660, 669, 679, 689, 699, 710, 721, 733, 745, 757, 770, 784, 798, 812,  // 218-233
    828, 844, 861, 879, 898, 918, 940, 964, 989, 1015,  // 234-243
};
// ConvTs4C relies on this count: its accepted x from 40 to 972 gives x/4 from 10 to 243, which
// kTs4First maps onto indices 0 to 233.
static_assert(sizeof kTs4 / sizeof kTs4[0] == 234);

// Fahrenheit in tenths from Celsius in tenths; a fault stays a fault.
inline int16_t F(int16_t c) { return c == kFault ? kFault : I16(MulDiv(c, 9, 5) + 320); }

// Any raw with the top bit set, that is a negative int16, becomes kFault; all others pass
// unchanged.
int16_t ConvNone(int16_t raw) { return static_cast<uint16_t>(raw) > 32767 ? kFault : raw; }

int16_t ConvPot(int16_t raw) { return static_cast<uint16_t>(raw) > 1023 ? kFault : MulDiv(raw, 495, 1023); }

int16_t ConvTs4C(int16_t raw) {
    // The reading is inverted against 1023 in unsigned 16-bit arithmetic, so a raw above 1023 or
    // below 0 wraps to an x above 972 and is refused; raw 1023 gives x = 0, also refused.
    uint16_t x = static_cast<uint16_t>(1023 - static_cast<uint16_t>(raw));
    if (x < 40 || x > 972) return kFault;
    // Each entry covers four values of x, and x % 4 is added in tenths: raw 500 gives x = 523,
    // index 523/4 - 10 = 120, plus 3.
    return I16(kTs4[x / 4 - kTs4First] + x % 4);
}

int16_t ConvTs4F(int16_t raw) { return F(ConvTs4C(raw)); }

int16_t ConvRhs5V(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 10 || u > 1010) return kFault;
    // Readings from 1000 to 1010 saturate at 100; below that Div rounds, so 995 gives 100 and 994
    // gives 99.
    if (u >= 1000) return 100;
    return Div(raw, 10);
}

int16_t ConvSpud(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 50 || u > 950) return kFault;
    if (u > 746) return 9999;
    // Near 746 the divisor falls to 1 and the quotient outgrows 16 bits:
    // saturated, like the readings above, rather than wrapped round.
    int32_t v = MulDivWide(raw, 3300, I16(9923 - MulDiv(raw, 133, 10)));
    // At raw 746 the divisor is 9923 - 9922 = 1 and the quotient 2461800 becomes 9999.
    return v > 32767 ? int16_t{9999} : I16(v);
}

int16_t ConvRhs1V(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    // Readings from 206 to 406 saturate at 100; from 0 to 205 they scale as in ConvPot.
    if (u > 406) return kFault;
    if (u >= 206) return 100;
    return MulDiv(raw, 495, 1023);
}

// Only 0 to 123 are accepted; raw 123 gives 608850/1023, rounded to 595.
int16_t ConvTs1V(int16_t raw) { return static_cast<uint16_t>(raw) > 123 ? kFault : MulDiv(raw, 4950, 1023); }

int16_t ConvNcTrip(int16_t raw) { return raw; }

int16_t ConvAks33(int16_t raw, int16_t span) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 172 || u > 929) return kFault;
    // The offset 182 is taken off first, so readings from 172 to 181 give small negatives: raw 172
    // at span 130 gives -1300/727, rounded to -2.
    return MulDiv(I16(raw - 182), span, 727);
}
int16_t ConvAks33L(int16_t raw) { return ConvAks33(raw, 130); }
int16_t ConvAks33H(int16_t raw) { return ConvAks33(raw, 350); }

int16_t ConvTs1V2(int16_t raw) {
    return static_cast<uint16_t>(raw) > 226 ? kFault : I16(MulDiv(raw, 4950, 1023) - 400);
}

// No range check: raw 0 gives 100 and raw 1023 gives 0, while readings outside 0 to 1023 give
// values below 0 or above 100.
int16_t ConvLight1(int16_t raw) { return I16(100 - MulDiv(raw, 100, 1023)); }

int16_t ConvTs1V2F(int16_t raw) { return F(ConvTs1V2(raw)); }

int16_t ConvTs1KF(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 30 || u > 800) return kFault;
    // The range 30 to 800 keeps the divisor raw + 123 between 153 and 923; raw 30 gives 1052 - 360
    // = 692 tenths Celsius, which F turns into 1566.
    return F(I16(MulDiv(16092, 10, I16(raw + 123)) - 360));
}

int16_t Conv420mA(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 132 || u > 959) return kFault;
    // Readings from 132 to 182 clamp to 0 and from 909 to 959 to 1000; between them the span of
    // 727 maps linearly, so raw 545 gives 363000/727, rounded to 499.
    if (u <= 182) return 0;
    if (u >= 909) return 1000;
    return MulDiv(I16(raw - 182), 1000, 727);
}

int16_t ConvPt1K(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    if (u < 100 || u > 900) return kFault;
    // Three linear pieces, split at 444 and 512, over the reading already limited to 100 to 900.
    if (u < 444) return I16(MulDiv(raw, 7079, 1000) - 3746);
    if (u < 512) return I16(MulDiv(raw, 8867, 1000) - 4546);
    return I16(MulDiv(raw, 10359, 1000) - 5297);
}

int16_t ConvPt1KF(int16_t raw) { return F(ConvPt1K(raw)); }

int16_t ConvTsShtC(int16_t raw) { return static_cast<uint16_t>(raw) > 1000 ? kFault : I16(raw - 500); }

int16_t ConvTsShtF(int16_t raw) { return F(ConvTsShtC(raw)); }

int16_t ConvCt50A(int16_t raw) { return MulDiv(raw, gCurrentScale, 512); }

int16_t ConvSdpl(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    return u < 10 || u > 828 ? kFault : I16(MulDiv(raw, 5000, 767) - 330);
}

int16_t ConvSdpl05(int16_t raw) {
    uint16_t u = static_cast<uint16_t>(raw);
    return u < 10 || u > 828 ? kFault : I16(MulDiv(raw, 1250, 767) - 80);
}

// Entries must stay in TSensorTypeIndex order, because SensorType indexes this array by it; MINIRT
// reuses the 4-20 mA converter with other units and decimals.
const TSensorType kTypes[kNumSensorTypes] = {
    {"NONE", ' ', 0, ConvNone},       {"POT", 'V', 2, ConvPot},         {"TS4-C", 'C', 1, ConvTs4C},
    {"TS4-F", 'F', 1, ConvTs4F},      {"RHS5V", '%', 0, ConvRhs5V},     {"SPUD", 'M', 2, ConvSpud},
    {"RHS1V", '%', 0, ConvRhs1V},     {"TS1V", 'C', 1, ConvTs1V},       {"NCTRIP", ' ', 0, ConvNcTrip},
    {"AKS33L", 'B', 1, ConvAks33L},   {"AKS33H", 'B', 1, ConvAks33H},   {"TS1V2", 'C', 1, ConvTs1V2},
    {"LIGHT1", ' ', 0, ConvLight1},   {"TS1V2F", 'F', 1, ConvTs1V2F},   {"TS1KF", 'F', 1, ConvTs1KF},
    {"4-20MA", '%', 1, Conv420mA},    {"MINIRT", 'F', 0, Conv420mA},    {"PT1K", 'C', 1, ConvPt1K},
    {"PT1KF", 'F', 1, ConvPt1KF},     {"TSSHTC", 'C', 1, ConvTsShtC},   {"TSSHTF", 'F', 1, ConvTsShtF},
    {"CT50A", 'A', 1, ConvCt50A},     {"SDPL", 'P', 1, ConvSdpl},       {"SDPL05", 'P', 1, ConvSdpl05},
};

}  // namespace

// The rounded 32-bit quotient is cut to 16 bits, so a result beyond the int16 range wraps instead
// of saturating.
int16_t MulDiv(int16_t a, int16_t b, int16_t c) { return I16(MulDivWide(a, b, c)); }

int16_t Div(int16_t a, int16_t c) {
    int32_t p = a;
    int32_t q = p / c;
    int32_t r = p % c;
    // Same rounding with no product: Div(995, 10) gives 99 + 10/10 = 100 and Div(-15, 10) gives -1
    // + (-10)/10 = -2.
    return I16(q + (2 * r) / c);
}

// An index of 24 or more falls back to the NONE entry instead of reading past the array.
const TSensorType& SensorType(unsigned index) { return kTypes[index < kNumSensorTypes ? index : unsigned{stNone}]; }

int16_t Ts4Table(unsigned i) { return i >= 10 && i <= 243 ? kTs4[i - kTs4First] : 0; }

// Every later CT50A conversion reads this value at the time of its call.
void SetCurrentScale(uint8_t scale) { gCurrentScale = scale; }
uint8_t CurrentScale() { return gCurrentScale; }

}  // namespace rillog::Wendal1
