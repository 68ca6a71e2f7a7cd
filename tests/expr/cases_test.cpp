// The expression language by cases: a definition, the rows of the series it
// reads, and what it gives
//   first: EvalFirst over the whole window (NumDays = days),
//   rows:  EvalAt row by row after one EvalFirst, as a chart series does,
//   daily: one EvalFirst per day with NumDays = 1, as report columns do.
// Expected values are numbers; "x" before one means invalid, "none" an
// unusable definition, "error:TEXT" an error whose message holds TEXT.  In
// rows, "#k" moves to row k.  Series rows are written as LoadRows reads them
// ("x" invalid, "*n" repeated, the last row repeated to the end).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "expr/evaluate.h"
#include "world.h"

namespace faldmark::test {
namespace {

// One table row: the definition, the series text handed to World::Load, and the window length.
// Each of first, rows and daily is a text of expected results, and an empty text skips that mode
// because the test checks the first character.
struct ExprCase {
    const char* definition;
    const char* data;
    // The window in days. CheckRows sizes its arrays to days × 96 rows, and CheckDaily expects
    // exactly one word per day.
    int days;
    const char* first;
    const char* rows;
    const char* daily;
};

// Lets gtest print a failing parameter as its quoted definition instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const ExprCase& c) { return out << "\"" << c.definition << "\""; }

// The "#k" jumps address rows of the days × 96 window. For example, "NumDays" with days 2 has the
// rows text "2 #191 2": it checks rows 0 and 1, then jumps to row 191, the last row of two days,
// and checks that.
const ExprCase kCases[] = {
    // Tokens and grammar.
    {"A", "A: 5 6", 1, "5", "5 6 6", ""},
    {"a", "A: 5", 1, "5", "", ""},
    {"A", "A: e-32767 x3 5", 1, "x-32767", "x-32767 x3 5", ""},
    {"@sum(A,B)", "A: 5 | B: 7", 1, "12", "", ""},
    {"@Sum(a,b)", "A: 5 | B: 7", 1, "12", "", ""},
    {"numdays", "", 1, "none", "", ""},
    {"NumDays", "", 2, "2", "2 #191 2", "1 1"},
    {"Interval", "", 1, "900", "900", ""},
    {"@SUM (A)", "A: 5", 1, "none", "", ""},
    {"A-B", "A-B: 42 | A: 1 | B: 2", 1, "42", "", ""},
    {"12abc", "12abc: 3", 1, "3", "", ""},
    {"1.5", "", 1, "1.5", "1.5 1.5", ""},
    {"1.2.3", "", 1, "1", "", ""},
    {".", "", 1, "1", "", ""},
    {".5", "", 1, "0.5", "", ""},
    {"@SUM(A,,B)", "A: 5 | B: 7", 1, "5", "", ""},
    {"@SUM()", "", 1, "none", "", ""},
    {"@SUM(A B C)", "A: 5 | B: 7 | C: 11", 1, "16", "", ""},
    {"@SUM(@FOO(A),B)", "A: 5 | B: 7", 1, "5", "", ""},
    {"@SUM(@MULT(A),B)", "A: 5 | B: 7", 1, "7", "", ""},
    {"@SUM(A,NOSUCH,B)", "A: 5 | B: 7", 1, "12", "", ""},
    {"NOSUCH", "", 1, "none", "", ""},
    {"-5", "", 1, "none", "", ""},
    {"@MINUS(0,5)", "", 1, "-5", "", ""},
    {"A B", "A: 5 | B: 7", 1, "5", "", ""},
    {"@SUM(A", "A: 5", 1, "5", "", ""},
    {"A$+B", "A: 5", 1, "5", "", ""},
    {"(A)", "A: 5", 1, "none", "", ""},
    {"", "", 1, "none", "", ""},
    {"   ", "", 1, "none", "", ""},
    {"$", "", 1, "none", "", ""},
    {"#TEMP", "H1TEMP: 21.5", 1, "21.5", "", ""},
    // Characters outside the language and names that lead nowhere.
    {"A+B", "A: 5 | B: 7", 1, "none", "", ""},
    {"@SUM(A,B)*2", "A: 5 | B: 7", 1, "none", "", ""},
    {"_A", "A: 5", 1, "none", "", ""},
    {"A\tB", "A: 5", 1, "none", "", ""},
    {"@SUM", "", 1, "none", "", ""},
    {"@SUM A", "A: 5", 1, "none", "", ""},
    {"@SUM(A,@MAX", "A: 5", 1, "none", "", ""},
    {"%", "", 1, "none", "", ""},
    {"^", "", 1, "none", "", ""},
    {"^^", "", 1, "none", "", ""},
    {"@SUM(A,^)", "A: 5", 1, "none", "", ""},
    // Properties and tables.
    {"~Weight", "", 1, "85.5", "85.5", ""},
    {"~Missing", "", 1, "1", "", ""},
    {"~Bad", "", 1, "error:not a valid floating point value", "", ""},
    {"%FAN", "FAN: x7.9 1 3 -0.5", 1, "70", "x70 20 -1 10", ""},
    {"%#FAN", "H1FAN: 1", 1, "5", "", ""},
    {"%B", "B: 7", 1, "7", "", ""},
    {"%FAN", "FAN: 3000000000", 1, "3000000000", "", ""},
    {"%NOSUCH", "", 1, "error:Unknown series NOSUCH", "", ""},
    {"@SUM(A,%NOSUCH)", "A: 5", 1, "error:Unknown series NOSUCH", "", ""},
    // Arithmetic.
    {"@SUM(A,B)", "A: x5 | B: 7", 1, "12", "", ""},
    {"@SUM(B,A)", "A: x5 | B: 7", 1, "x12", "", ""},
    {"@PLUS(A,B,C)", "A: 5 | B: 7 | C: 11", 1, "23", "", ""},
    {"@MULT(A,B,2)", "A: 5 | B: 7", 1, "70", "", ""},
    {"@MULT(A)", "A: 5", 1, "none", "", ""},
    {"@MINUS(A,B,C)", "A: 5 | B: 7 | C: 11", 1, "-13", "", ""},
    {"@MINUS(A)", "A: 5", 1, "5", "", ""},
    {"@DIV(0,A)", "A: 5 6", 1, "x0", "x0 x0", ""},
    {"@DIV(2,A)", "A: 5 6", 1, "2.5", "2.5 3", ""},
    {"@DIV(A,10)", "A: 5 0 2", 1, "2", "2 x0 5", ""},
    {"@DIV(A,B)", "A: 2 x4 | B: 6 8", 1, "3", "3 2", ""},
    {"@MOD(3,7.4)", "", 1, "1", "", ""},
    {"@MOD(0,A)", "A: 5", 1, "x0", "x0 x0", ""},
    {"@MOD(3,A)", "A: -7 7.5 8.5", 1, "-1", "-1 2 2", ""},
    {"@MOD(A,7)", "A: 2.5 3", 1, "1", "1 1", ""},
    {"@MOD(3000000000,A)", "A: 5", 1, "error:Range check error", "", ""},
    {"@MOD(3,99999999999999999999)", "", 1, "error:Invalid floating point operation", "", ""},
    {"@POWER(2,10)", "", 1, "1024", "", ""},
    {"@POWER(A,0.5)", "A: 16 -4 x-4", 1, "4", "4 0 x0", ""},
    {"@POWER(0,@MINUS(0,1))", "", 1, "0", "", ""},
    {"@POWER(0,0)", "", 1, "1", "", ""},
    {"@POWER(0,3)", "", 1, "0", "", ""},
    {"@POWER(A,2)", "A: -3", 1, "9", "", ""},
    {"@POWER(2,@MINUS(0,2))", "", 1, "0.25", "", ""},
    {"@POWER(A,B)", "A: 2 3 | B: 3 2", 1, "8", "8 9", ""},
    {"@LINEAR(A,2,1)", "A: 5 7", 1, "11", "11 15", ""},
    {"@LINEAR(A,0,0,10,100)", "A: 5 7", 1, "50", "50 70", ""},
    {"@LINEAR(A,5,0,5,1)", "A: 5 7", 1, "0", "0 0", ""},
    {"@LINEAR(3,5,0,5,1)", "", 1, "x0", "", ""},
    {"@LINEAR(A,2,1,99)", "A: 5", 1, "11", "", ""},
    {"@LINEAR(A,B,1)", "A: 5 5 | B: 2 3", 1, "11", "11 11", ""},
    {"@LINEAR(A,2)", "A: 5", 1, "none", "", ""},
    // Bits.
    {"@BITAND(A,4)", "A: 4 5 3 x4 12", 1, "4", "4 4 x0 x4 4", ""},
    {"@BITAND(A,4,1)", "A: 6 2", 1, "1", "1 x0", ""},
    {"@BITAND(A,4)", "A: 4.5 2.5", 1, "4", "4 x0", ""},
    {"@BITAND(A,@MINUS(0,1))", "A: -8", 1, "-1", "", ""},
    {"@BITAND(A,3000000000)", "A: 1", 1, "error:Range check error", "", ""},
    {"@BITOR(A,B)", "A: 1 x1 x1 | B: 2 2 x2", 1, "3", "3 2 x0", ""},
    {"@BITOR(A,B)", "A: 1.5 | B: 4", 1, "6", "", ""},
    {"@BITOR(A,3000000000)", "A: 1", 1, "error:Range check error", "", ""},
    // Comparison and logic.
    {"@EQ(A,B)", "A: 1 2 | B: 1 3", 1, "1", "1 0", ""},
    {"@NE(A,B)", "A: 1 2 | B: 1 3", 1, "0", "0 1", ""},
    {"@GT(A,B)", "A: 3 2 1 | B: 2", 1, "1", "1 0 0", ""},
    {"@GE(A,B)", "A: 3 2 1 | B: 2", 1, "1", "1 1 0", ""},
    {"@LT(A,B)", "A: 3 2 1 | B: 2", 1, "0", "0 0 1", ""},
    {"@LE(A,B)", "A: 3 2 1 | B: 2", 1, "0", "0 1 1", ""},
    {"@GT(A,B)", "A: x3 | B: 2", 1, "1", "", ""},
    {"@GT(B,A)", "A: x3 | B: 2", 1, "x0", "", ""},
    {"@EQ(A)", "A: 1", 1, "none", "", ""},
    {"@IF(A,B,C)", "A: 1 0 -1 | B: 10 | C: x20", 1, "10", "10 x20 x20", ""},
    {"@IF(A,B)", "A: 1 | B: 10", 1, "none", "", ""},
    {"@AND(A,B)", "A: 1 1 0 x1 x0 | B: 1 0 1 x1 1", 1, "1", "1 0 0 x0 0", ""},
    {"@AND(A)", "A: x1", 1, "x0", "", ""},
    {"@OR(0,5)", "", 1, "1", "", ""},
    {"@OR(A,B)", "A: 0 x1 x0 0 | B: 0 1 x0 x1", 1, "0", "0 1 x0 1", ""},
    {"@COMBINE(A,B)", "A: 2 x2 x2 | B: 4 4 x4", 1, "3", "3 4 x0", ""},
    // Changes between rows.
    {"@CHANGE(5,A)", "A: 100 90 95", 1, "0", "0 0 -5 0", ""},
    {"@CHANGE(5)", "", 1, "none", "", ""},
    {"@NEGCHANGE(A)", "A: 100 90 95 80", 1, "0", "0 10 0 15 0", ""},
    {"@TOTAL(@NEGCHANGE(A))", "A: 100 90 95 80", 1, "25", "25 #95 25", ""},
    // Aggregates over the window and over days.
    {"@TOTAL(A)", "A: x5 1 x2 3", 1, "280", "280 #95 280", ""},
    {"@TOTAL(A)", "A: 1 x1", 1, "1", "", ""},
    {"@TOTAL(A)", "A: x5 1 x2 3*93 x4 1", 2, "", "", "280 95"},
    {"@TOTAL(A)", "A: x7", 1, "x0", "x0 #95 x0", ""},
    {"@AVE(A)", "A: x5", 1, "x0", "x0 x0", ""},
    {"@AVE(A)", "A: 2 x100 4", 1, "3.9789474", "", ""},
    {"@MIN(A)", "A: x-50 3 x-9 5 2", 1, "2", "2 #95 2", ""},
    {"@MIN(A)", "A: x0*96 7 5", 2, "5", "", "x0 5"},
    {"@MIN(A)", "A: x4", 1, "x4", "x4", ""},
    {"@MIN(A)", "A: 4 3 x-9 5 2", 1, "2", "", ""},
    {"@MAX(A)", "A: 4 3 x99 5 2", 1, "5", "", ""},
    {"@MAX(A)", "A: x99 3", 1, "3", "", ""},
    {"@LAST(A)", "A: 1 2 3 x9", 1, "3", "", ""},
    {"@LAST(A)", "A: 1 2 7*94 x0*96 5 x5", 3, "", "", "7 x7 5"},
    {"@RUNTIME(A)", "A: 50", 1, "12", "12 #95 12", ""},
    {"@RUNTIME(A)", "A: 100*48 x-5 0", 1, "12", "", ""},
    {"@RUNTIME(A)", "A: x50", 1, "x0", "", ""},
    {"@RUNTIME(A)", "A: 100*48 x100", 1, "12", "", ""},
    {"@DAILYTOT(A)", "A: 1*96 2", 2, "96", "96 #95 96 #96 192 #191 192", "96 192"},
    {"@DAILYTOT(A)", "A: x1*96 2", 2, "x0", "x0 #95 x0 #96 192", "x0 192"},
    {"@DAILYTOT(A)", "A: 100*48 x100", 2, "4800", "4800 #96 x0 #191 x0", "4800 x0"},
    {"@DAILYMEAN(A)", "A: x100 2 4*94 1*48 x50", 2, "3.9789474", "3.9789474 #96 1 1 #191 1", "3.9789474 1"},
    {"@DAILYMEAN(A)", "A: x5", 1, "x0", "", ""},
    {"@SUM(@TOTAL(A),B)", "A: 1 | B: 0 1 2", 1, "96", "96 97 98", ""},
    // Counters.
    {"^M", "M: 100 150 10", 1, "0", "0 50 50 0", ""},
    {"^^M", "M: 100 150 10", 1, "0", "0 50 65396 0", ""},
    {"^M", "M: 0 2000 0", 1, "0", "0 0 0", ""},
    {"^W", "W: 100 150 10", 1, "0", "0 50 100 0", ""},
    {"^^W", "W: 100 150 10", 1, "0", "0 50 32628 0", ""},
    {"^W", "W: 0 12000 0", 1, "0", "0 12000 0 0", ""},
    {"^W", "W: 30000 100", 1, "0", "0 2868", ""},
    {"^W", "W: x100 x150", 1, "x0", "x0 x50", ""},
    {"^^#TEMP", "H1TEMP: 5 3", 1, "0", "0 32766", ""},
    {"@TOTAL(^M)", "M: 100 150 10", 1, "100", "", ""},
    {"@SUM(M,^M)", "M: 100 150 10", 1, "0", "0 100 100", ""},
    {"@TOTAL(^W)", "W: 0*96 10", 2, "", "", "0 10"},
};

// An expected result: valid is false when the token began with "x".
struct Expected {
    bool valid;
    double value;
};

// The token is taken by value so that stripping the "x" leaves the caller's word alone. For
// example, "x-32767" gives valid false and value -32767. A token that does not parse records a
// non-fatal failure and the check goes on.
Expected ParseExpected(std::string token) {
    Expected e{true, 0};
    // The comma operator lets one if both clear the flag and drop the marker.
    if (!token.empty() && token[0] == 'x') e.valid = false, token.erase(0, 1);
    if (!rillog::ParseNumber(token, e.value)) ADD_FAILURE() << "bad expected value " << token;
    return e;
}

// Splits on any whitespace, so runs of blanks give no empty words, and an empty or blank text
// gives no words at all.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Relative tolerance of 1e-6 for magnitudes above 1, and absolute below. For example, an expected
// 3000000000 allows 3000 either way, enough for float rounding, while 3.9789474 allows about 4e-6.
bool Near(double actual, double expected) {
    return std::fabs(actual - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// The value arrives as a float, as evaluation gives it, and is widened for the comparison. Value
// and validity are checked separately so that a failure reports both, labelled by where.
void ExpectValue(const std::string& where, const std::string& token, float value, bool valid) {
    Expected e = ParseExpected(token);
    EXPECT_TRUE(Near(value, e.value)) << where << ": value " << value << ", expected " << e.value;
    EXPECT_EQ(valid, e.valid) << where << ": validity";
}

// Holds no state; each instance gets one kCases entry through GetParam.
class ExprCases : public ::testing::TestWithParam<ExprCase> {};

// Runs `evaluate` on a freshly parsed and loaded tree, or checks that the
// definition is unusable or raises the expected error.
template <class Evaluate>
void RunMode(const ExprCase& c, const std::string& expected, Evaluate evaluate) {
    // A fresh World for each mode, so one mode's loads, series preparation and parser state never
    // reach another mode.
    World world;
    // The message text expected after the "error:" prefix: "error:Range check error" gives "Range
    // check error". An empty text means no error is expected.
    const std::string error = expected.starts_with("error:") ? expected.substr(6) : "";
    try {
        // Parsing, loading and evaluating all sit in the try, so an EExprError from any of them is
        // matched against the expected text.
        std::unique_ptr<TExpr> tree = world.Parse(c.definition);
        // "none" expects the parser to reject the definition, and nothing is loaded.
        if (expected == "none") {
            EXPECT_EQ(tree, nullptr);
            return;
        }
        // A failed ASSERT returns from RunMode only. The message shows the parser's stated reason
        // for rejecting the definition.
        ASSERT_NE(tree, nullptr) << "unusable: " << world.state.Parser().Problem();
        world.Load(*tree, c.data, c.days);
        evaluate(world, *tree);
        // Reached only when nothing threw, so an expected error that never came fails here.
        EXPECT_TRUE(error.empty()) << "no error raised, expected " << error;
    } catch (const EExprError& e) {
        EXPECT_FALSE(error.empty()) << "unexpected error: " << e.what();
        // A substring match, so the expected text need hold only part of the message.
        EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
}

// valid starts at 1 and is passed by reference. An "x" in the expected token checks that EvalFirst
// cleared it.
void CheckFirst(const ExprCase& c) {
    RunMode(c, c.first, [&](World&, TExpr& tree) {
        uint8_t valid = 1;
        float v = tree.EvalFirst(valid);
        ExpectValue("EvalFirst", c.first, v, valid);
    });
}

void CheckRows(const ExprCase& c) {
    RunMode(c, c.rows, [&](World&, TExpr& tree) {
        // One slot per row of the window: days 2 gives 192 rows, so "#191" reaches the last one.
        std::vector<float> values(static_cast<size_t>(c.days) * 96);
        std::vector<uint8_t> valid(values.size());
        EvalRows(tree, values, valid);
        size_t row = 0;
        for (const std::string& w : Words(c.rows)) {
            // Words never yields an empty word, so w[0] exists. A jump sets the row without
            // checking it, and the next value word is checked there.
            if (w[0] == '#') {
                row = std::stoul(w.substr(1));
                continue;
            }
            // Stops the walk at a row past the window, such as "#192" with days 2.
            ASSERT_LT(row, values.size());
            ExpectValue("row " + std::to_string(row), w, values[row], valid[row]);
            // Each value word checks one row and moves to the next, so "5 6 6" checks rows 0, 1
            // and 2.
            ++row;
        }
    });
}

void CheckDaily(const ExprCase& c) {
    RunMode(c, c.daily, [&](World& world, TExpr& tree) {
        // One value and validity per day, filled by the callback from the day index it is given.
        std::vector<std::pair<float, bool>> days(c.days);
        // EvalDaily walks a set of trees; here the set is only this one, so the callback's tree
        // index is ignored.
        TExpr* trees[] = {&tree};
        EvalDaily(world.state, world.airspace.AllSeries(), trees,
                  [&](int32_t day, size_t, float value, bool valid) { days[day] = {value, valid}; });
        std::vector<std::string> expected = Words(c.daily);
        // The count of expected words must equal the days: the @LAST case with days 3 lists three
        // results.
        ASSERT_EQ(expected.size(), days.size());
        for (size_t d = 0; d < days.size(); ++d)
            ExpectValue("day " + std::to_string(d), expected[d], days[d].first, days[d].second);
    });
}

TEST_P(ExprCases, Evaluates) {
    const ExprCase& c = GetParam();
    // Each non-empty mode runs under its own SCOPED_TRACE, so a failure names the mode that
    // produced it. Each mode parses and loads anew in RunMode.
    if (*c.first) {
        SCOPED_TRACE("first");
        CheckFirst(c);
    }
    if (*c.rows) {
        SCOPED_TRACE("rows");
        CheckRows(c);
    }
    if (*c.daily) {
        SCOPED_TRACE("daily");
        CheckDaily(c);
    }
}

// ValuesIn turns each kCases entry into its own test, printed with operator<< above.
INSTANTIATE_TEST_SUITE_P(Table, ExprCases, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace faldmark::test
