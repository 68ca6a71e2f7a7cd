/*
 * Pins down the date, time and number text helpers: day numbers with 1899-12-30 as day 0, fixed
 * ISO parsing and formatting, whole seconds between two times, and the general and fixed number
 * formats. A local printf-based formatter is the reference that FormatGeneral and FormatGeneralTo
 * must match, over chosen edge values and several hundred thousand random ones.
 */
#include "util/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "util/textutil.h"

using namespace rillog;

TEST(DateTime, KnownDayNumbers) {
    TDateTime d;
    ASSERT_TRUE(EncodeDate(1899, 12, 30, d));
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(EncodeDate(1970, 1, 1, d));
    EXPECT_EQ(d, 25569.0);
    ASSERT_TRUE(EncodeDate(2258, 11, 6, d));
    EXPECT_EQ(d, kNoStart);
    ASSERT_TRUE(EncodeDate(2000, 2, 29, d));
    EXPECT_EQ(FormatIsoDate(d), "2000-02-29");
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000, divisible by 400,
    // does.
    EXPECT_FALSE(EncodeDate(1900, 2, 29, d));
    EXPECT_FALSE(EncodeDate(2005, 13, 1, d));
}

TEST(DateTime, ParsesTheFixedFormatsOnly) {
    struct Case {
        const char* text;
        bool ok;
        const char* back;
    } cases[] = {
        {"2005-03-01 12:00:00", true, "2005-03-01 12:00:00"},
        {"2005-03-01 12:00", true, "2005-03-01 12:00:00"},
        {"2005-3-1 7:05", true, "2005-03-01 07:05:00"},
        {"2005-03-01", true, "2005-03-01 00:00:00"},
        {" 2005-03-01  23:59:59 ", true, "2005-03-01 23:59:59"},
        {"01/03/2005 12:00", false, ""},
        {"2005-03-01 24:00", false, ""},
        {"2005-02-30 12:00", false, ""},
        {"2005-03-01 12", false, ""},
        {"2005-03-01 12:00:00 PM", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        TDateTime dt = -1;
        EXPECT_EQ(ParseIsoDateTime(c.text, dt), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(FormatIsoDateTime(dt), c.back) << c.text;
        }
    }
}

TEST(DateTime, SecondsBetweenTruncatesTowardZeroWithoutLosingALastBit) {
    TDateTime base;
    ASSERT_TRUE(ParseIsoDateTime("2005-03-01 11:45", base));
    TDateTime noon;
    ASSERT_TRUE(ParseIsoDateTime("2005-03-01 12:00", noon));
    EXPECT_EQ(SecondsBetween(base, noon), 900);
    // 1.5 s after base gives 1 and 1.5 s before gives -1, so truncation goes toward zero, not down
    // to -2.
    EXPECT_EQ(SecondsBetween(base, base + 1.5 / 86400), 1);
    EXPECT_EQ(SecondsBetween(base, base - 1.5 / 86400), -1);
    // Every quarter hour of a year lands on its exact offset.
    for (int q = 0; q < 96 * 366; q += 7) {
        TDateTime t = base + q * 900.0 / 86400.0;
        ASSERT_EQ(SecondsBetween(base, t), q * 900LL) << q;
    }
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndCarriesMidnight) {
    TDateTime d;
    ASSERT_TRUE(EncodeDate(2010, 12, 31, d));
    // 0.9999999999 day is about 8.6 microseconds short of midnight; rounding to the millisecond
    // gives the next midnight, and the date must carry into the new year.
    EXPECT_EQ(FormatIsoDateTime(d + 0.9999999999), "2011-01-01 00:00:00");
    EXPECT_EQ(FormatIsoDateTime(d + EncodeTime(13, 14, 15)), "2010-12-31 13:14:15");
    // 1234567890 seconds must survive the trip to a fractional day number and back unchanged.
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1234567890)), 1234567890);
}

TEST(Numbers, ParseAndFormat) {
    double v;
    EXPECT_TRUE(ParseNumber("1.5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_TRUE(ParseNumber(" -2e3 ", v));
    EXPECT_EQ(v, -2000);
    EXPECT_TRUE(ParseNumber("+.5", v));
    EXPECT_EQ(v, 0.5);
    // Only plain decimal text with one optional sign and exponent passes: a decimal comma, the nan
    // and inf words, hex, a second point and doubled signs all fail.
    for (const char* bad : {"x", "", "1,5", "nan", "inf", "-inf", "0x10", "1.5.2", "--1", "+-1"})
        EXPECT_FALSE(ParseNumber(bad, v)) << bad;
    EXPECT_EQ(FormatGeneral(1.5), "1.5");
    EXPECT_EQ(FormatGeneral(20.0), "20");
    EXPECT_EQ(FormatGeneral(-32767), "-32767");
    // In binary 0.1 + 0.2 is 0.30000000000000004; fifteen significant digits round it back to 0.3.
    EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral(0.00001), "0.00001");
    EXPECT_EQ(FormatGeneral(1e20), "1E20");
    EXPECT_EQ(FormatGeneral(1.5e-7), "1.5E-7");
}

TEST(Numbers, FixedWithSignificantDigits) {
    struct Case {
        double value;
        int precision, digits;
        const char* text;
    } cases[] = {
        {12.345, 5, 1, "12.3"},      {1.23456, 5, 5, "1.23460"},  {123456.7, 5, 1, "1.2346E5"},
        {99999.7, 5, 1, "1E5"},      {3.25, 5, 1, "3.3"},         {-3.25, 5, 1, "-3.3"},
        {-0.04, 5, 1, "0.0"},        {0.06, 5, 1, "0.1"},         {0.0096, 5, 2, "0.01"},
        {0, 5, 2, "0.00"},           {1234.5678, 5, 2, "1234.60"}, {20, 5, 2, "20.00"},
        {9.99996, 5, 4, "10.0000"},  {7.5, 5, 0, "8"},            {12345.4, 5, 0, "12345"},
        {0.000123456, 5, 8, "0.00012346"},
    };
    // Each case is value, precision, digits after the point and the text: 123456.7 needs more than
    // five significant digits at one decimal, so it turns to exponent form; -0.04 rounds to 0.0
    // without a minus sign; 3.25 rounds away from zero to 3.3.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits), c.text) << c.value << " " << c.digits;
}

namespace {

// The general format the plain way: printf's %.15G, fixed notation down to
// 0.00001, exponents written E5 / E-5.
std::string PrintfGeneral(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    const double a = std::fabs(v);
    // %G switches to exponent form below 1e-4, but the general format stays fixed down to 0.00001,
    // so this band is printed with %.19f and its trailing zeros and point cut off; 5e-5 becomes
    // 0.00005.
    if (a >= 1e-5 && a < 1e-4) {
        std::snprintf(buf, sizeof buf, "%.19f", v);
        std::string out = buf;
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
        return out;
    }
    std::snprintf(buf, sizeof buf, "%.15G", v);
    std::string out = buf;
    const size_t e = out.find('E');
    if (e == std::string::npos) return out;
    // %G writes exponents like E+05 or E-05; the plus sign is dropped and leading zeros removed,
    // keeping one digit, to give E5 or E-5.
    std::string exponent = out.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, exponent[0] == '+' || exponent[0] == '-' ? 1 : 0);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    return out.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

}  // namespace

TEST(Numbers, GeneralTextAgreesWithPrintfForEveryKindOfValue) {
    // Logged values (an integer over a power of ten) are written without
    // printf; they and every other kind of double must come out as printf
    // writes them.
    std::vector<double> values = {0.0,     -0.0,   1e-4,   -1e-4,  0.99999e-4, 5e-5, 1e-5,  9.99999999999999e14,
                                  1e15,    -1e15,  1e16,   0.1 + 0.2, 1.0 / 3, 2.0 / 3, 123456789012345.6,
                                  99999.95, 0.5,  -32767, 32767,   1e300,  -1e-300, 4.9e-324, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    std::mt19937_64 gen(5);
    const double scale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int i = 0; i < 200000; ++i) {
        // An integer below 2e15 shifted right by 0 to 49 bits gives numbers of every length, and
        // dividing by a power of ten up to 1e8 gives values shaped like logged readings.
        const int64_t n = static_cast<int64_t>(gen() % 2000000000000000ULL) >> (gen() % 50);
        values.push_back((gen() % 2 ? -1.0 : 1.0) * static_cast<double>(n) / scale[gen() % std::size(scale)]);
        double any;
        // Random 64 bits read as a double reach subnormals, infinities, NaNs and extreme
        // exponents.
        const uint64_t bits = gen();
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (double v : values) {
        // FormatGeneralTo writes into a buffer of kGeneralMax characters and returns the count
        // written, which is what sizes the string built from it.
        char buf[kGeneralMax];
        const std::string reference = PrintfGeneral(v);
        // std::hexfloat prints a failing value exactly, since the decimal text under test may be
        // the wrong one.
        ASSERT_EQ(FormatGeneral(v), reference) << std::hexfloat << v;
        ASSERT_EQ(std::string(buf, FormatGeneralTo(v, buf)), reference) << std::hexfloat << v;
    }
}
