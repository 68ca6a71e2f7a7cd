/*
 * Checks the integer sensor conversions: the rounding helpers MulDiv and Div, a table of raw
 * readings per SensorType with the value or kFault each must give, SPUD's saturation and ordering,
 * the type table's display fields, the TS4 lookup table and the current-transformer scale.
 * SetCurrentScale changes shared state that later stCt50A conversions read, so the test that sets
 * it puts it back to 0.
 */
#include "sensortypes.h"

#include <gtest/gtest.h>

using namespace rillog::Wendal1;

// Exact halves go away from zero: 5/2 = 2.5 gives 3 and -5/2 gives -3, while 7/3 = 2.33 just drops
// its fraction to 2.
TEST(SensorTypes, MulDivRoundsHalvesAwayFromZero) {
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 1, 3), 2);
    EXPECT_EQ(MulDiv(-7, 1, 3), -2);
    // Div rounds the same way: 15/10 = 1.5 gives 2, 14/10 = 1.4 gives 1 and -15/10 gives -2.
    EXPECT_EQ(Div(15, 10), 2);
    EXPECT_EQ(Div(14, 10), 1);
    EXPECT_EQ(Div(-15, 10), -2);
    // 32-bit intermediate, 16-bit result.
    EXPECT_EQ(MulDiv(30000, 30000, 30000), 30000);
    // 1023 * 4950 = 5,064,850 needs the wide product; dividing by 1023 brings back exactly 4950.
    EXPECT_EQ(MulDiv(1023, 4950, 1023), 4950);
}

// One table row: a type index, the raw reading before it is narrowed to int16_t, and the expected
// result.
struct ConversionCase {
    unsigned type;
    int raw;
    int expected;  // kFault for a fault
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

// Each row builds the SensorType from its index and converts the narrowed reading. Some types
// clamp near their ends instead of faulting: RHS5V gives 100 from 999 through 1010 and kFault from
// 1011, and 4-20MA gives 0 for 132 to 182 and 1000 for 909 to 959, with kFault just outside those
// bands.
TEST_P(Conversions, GiveTheControllersIntegerResult) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(SensorType(c.type).convert(static_cast<int16_t>(c.raw)), c.expected)
        << SensorType(c.type).name << " raw " << c.raw;
}

// Worked TS4-C rows: raw 983 gives x = 40, so T[10] + 0 = -384, and raw 51 gives x = 972, so
// T[243] + 0 = 1015; raws 984 and 50 put x at 39 and 973, outside 40..972. TS4-F turns -384 into
// -384 * 9 / 5 = -691.2, rounded to -691, plus 320 = -371. The stCt50A row expects 0 because no
// current scale is set.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(
        ConversionCase{stNone, 0x7FFF, 32767}, ConversionCase{stNone, 0xFFFF, kFault}, ConversionCase{stNone, 0, 0},
        ConversionCase{stPot, 1023, 495}, ConversionCase{stPot, 1024, kFault}, ConversionCase{stPot, 512, 248},
        // TS4: x = 1023 - raw must be 40..972; T[x/4] + x mod 4.
        ConversionCase{stTs4C, 983, -384}, ConversionCase{stTs4C, 984, kFault}, ConversionCase{stTs4C, 51, 1015},
        ConversionCase{stTs4C, 50, kFault}, ConversionCase{stTs4C, 1023 - 281, 0},  // x = 281: T[70] + 1 = -1 + 1
        ConversionCase{stTs4C, 2000, kFault},                                             // x wraps: huge
        ConversionCase{stTs4F, 983, -371}, ConversionCase{stTs4F, 984, kFault}, ConversionCase{stTs4F, 51, 2147},
        ConversionCase{stRhs5V, 9, kFault}, ConversionCase{stRhs5V, 10, 1}, ConversionCase{stRhs5V, 999, 100},
        ConversionCase{stRhs5V, 1000, 100}, ConversionCase{stRhs5V, 1010, 100}, ConversionCase{stRhs5V, 1011, kFault},
        ConversionCase{stRhs5V, 655, 66},
        ConversionCase{stSpud, 49, kFault}, ConversionCase{stSpud, 50, 18}, ConversionCase{stSpud, 740, 30148},
        ConversionCase{stSpud, 747, 9999}, ConversionCase{stSpud, 950, 9999}, ConversionCase{stSpud, 951, kFault},
        ConversionCase{stRhs1V, 205, 99}, ConversionCase{stRhs1V, 206, 100}, ConversionCase{stRhs1V, 406, 100},
        ConversionCase{stRhs1V, 407, kFault},
        ConversionCase{stTs1V, 123, 595}, ConversionCase{stTs1V, 124, kFault},
        ConversionCase{stNcTrip, 1, 1}, ConversionCase{stNcTrip, -5, -5},
        ConversionCase{stAks33L, 171, kFault}, ConversionCase{stAks33L, 172, -2}, ConversionCase{stAks33L, 929, 134},
        ConversionCase{stAks33L, 930, kFault}, ConversionCase{stAks33H, 929, 360},
        ConversionCase{stTs1V2, 226, 694}, ConversionCase{stTs1V2, 227, kFault}, ConversionCase{stTs1V2, 0, -400},
        ConversionCase{stLight1, 0, 100}, ConversionCase{stLight1, 1023, 0}, ConversionCase{stLight1, 2046, -100},
        ConversionCase{stTs1V2F, 0, -400}, ConversionCase{stTs1V2F, 227, kFault},
        ConversionCase{stTs1KF, 29, kFault}, ConversionCase{stTs1KF, 30, 1566}, ConversionCase{stTs1KF, 800, -15},
        ConversionCase{stTs1KF, 801, kFault},
        ConversionCase{st420mA, 131, kFault}, ConversionCase{st420mA, 132, 0}, ConversionCase{st420mA, 182, 0},
        ConversionCase{st420mA, 183, 1}, ConversionCase{st420mA, 909, 1000}, ConversionCase{st420mA, 959, 1000},
        ConversionCase{st420mA, 960, kFault}, ConversionCase{stMiniRt, 183, 1},
        // PT1K: three segments.
        ConversionCase{stPt1K, 99, kFault}, ConversionCase{stPt1K, 443, -610}, ConversionCase{stPt1K, 444, -609},
        ConversionCase{stPt1K, 511, -15}, ConversionCase{stPt1K, 512, 7}, ConversionCase{stPt1K, 900, 4026},
        ConversionCase{stPt1K, 901, kFault}, ConversionCase{stPt1KF, 512, 333},
        ConversionCase{stTsShtC, 1000, 500}, ConversionCase{stTsShtC, 1001, kFault}, ConversionCase{stTsShtF, 500, 320},
        ConversionCase{stCt50A, 1000, 0},  // no scale set
        ConversionCase{stSdpl, 9, kFault}, ConversionCase{stSdpl, 10, -265}, ConversionCase{stSdpl, 828, 5068},
        ConversionCase{stSdpl, 829, kFault}, ConversionCase{stSdpl05, 828, 1269}));

// The divisor of SPUD shrinks toward 1 near raw 746, so the quotient no
// longer fits 16 bits; such readings show as saturated (9999), as readings
// above 746 do, instead of wrapping round to negative values.
TEST(SensorTypes, SpudNeverWrapsRound) {
    // From 741 to 950 every reading saturates at 9999; the table shows 951 already faults.
    for (int raw = 741; raw <= 950; ++raw) EXPECT_EQ(SensorType(stSpud).convert(static_cast<int16_t>(raw)), 9999) << raw;
    int16_t previous = 0;
    // Below the saturated band the output never falls; previous starts at 0, under the 18 that raw
    // 50 gives.
    for (int raw = 50; raw <= 740; ++raw) {
        int16_t v = SensorType(stSpud).convert(static_cast<int16_t>(raw));
        EXPECT_GE(v, previous) << raw;
        previous = v;
    }
}

TEST(SensorTypes, NamesUnitsDecimalsAndIndicesBeyondTheTable) {
    EXPECT_STREQ(SensorType(stTs4C).name, "TS4-C");
    EXPECT_EQ(SensorType(stTs4C).units, 'C');
    EXPECT_EQ(SensorType(stTs4C).decimals, 1);
    EXPECT_STREQ(SensorType(st420mA).name, "4-20MA");
    EXPECT_EQ(SensorType(stPot).decimals, 2);
    EXPECT_STREQ(SensorType(stSdpl05).name, "SDPL05");
    // 24 and more behave as NONE.
    EXPECT_STREQ(SensorType(30).name, "NONE");
    // Index 30 faults on -1 as stNone does, and index 24 passes 1234 through unchanged.
    EXPECT_EQ(SensorType(30).convert(static_cast<int16_t>(0xFFFF)), kFault);
    EXPECT_EQ(SensorType(24).convert(1234), 1234);
}

TEST(SensorTypes, Ts4TableIsMonotonicAndFahrenheitFollowsCelsius) {
    // Entries 10 to 243, the ones reached for x from 40 to 972, must rise strictly.
    for (unsigned i = 11; i <= 243; ++i) EXPECT_GT(Ts4Table(i), Ts4Table(i - 1)) << i;
    EXPECT_EQ(Ts4Table(10), -384);
    EXPECT_EQ(Ts4Table(243), 1015);
    // Runs past both fault bounds so that F faults exactly where C does and otherwise equals C in
    // tenths scaled by 9/5 and offset by 320, that is 32.0 degrees.
    for (int raw = 0; raw < 1100; ++raw) {
        int16_t c = SensorType(stTs4C).convert(static_cast<int16_t>(raw));
        int16_t f = SensorType(stTs4F).convert(static_cast<int16_t>(raw));
        if (c == kFault)
            EXPECT_EQ(f, kFault) << raw;
        else
            EXPECT_EQ(f, MulDiv(c, 9, 5) + 320) << raw;
    }
}

TEST(SensorTypes, CurrentTransformerScaleIsUsedOnceSet) {
    SetCurrentScale(50);
    EXPECT_EQ(SensorType(stCt50A).convert(512), 50);
    // Resetting to 0 makes stCt50A give 0 again, the state the table row expects.
    SetCurrentScale(0);
    EXPECT_EQ(SensorType(stCt50A).convert(512), 0);
}
