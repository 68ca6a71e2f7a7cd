// Least-squares polynomial fit by Gauss-Seidel sweeps.
#include "datafit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rillog;

namespace {

// The process-wide limits, restored after each test.
class DataFitTest : public ::testing::Test {
protected:
    void TearDown() override {
        DataFitSetMaxErr(0.001);
        DataFitSetMaxIters(1000);
    }
};

}  // namespace

TEST_F(DataFitTest, Defaults) {
    EXPECT_EQ(DataFitMaxErr(), 0.001);
    EXPECT_EQ(DataFitMaxIters(), 1000);
    DataFitSetMaxErr(1e-9);
    DataFitSetMaxIters(5);
    EXPECT_EQ(DataFitMaxErr(), 1e-9);
    EXPECT_EQ(DataFitMaxIters(), 5);
}

TEST_F(DataFitTest, StraightLineAndPointsNearZeroLeftOut) {
    const double x[] = {1, 2, 3, 0, 0.00001, -4};
    const double y[] = {2, 4, 6, 100, 100, 100};
    double c[2] = {9, 9};
    EXPECT_EQ(DataFit(3, x, y, 1, c), dfOk);
    EXPECT_NEAR(c[0], 0, 0.01);
    EXPECT_NEAR(c[1], 2, 0.01);
    double d[2] = {9, 9};
    EXPECT_EQ(DataFit(6, x, y, 1, d), dfOk);
    EXPECT_EQ(c[0], d[0]);
    EXPECT_EQ(c[1], d[1]);
}

TEST_F(DataFitTest, TighterBoundGivesTheExactFitOfAParabola) {
    DataFitSetMaxErr(1e-12);
    DataFitSetMaxIters(1000000);
    double x[6], y[6];
    for (int i = 0; i < 6; ++i) {
        x[i] = i + 1;
        y[i] = 1 + 0.5 * x[i] + 2 * x[i] * x[i];
    }
    double c[3];
    EXPECT_EQ(DataFit(6, x, y, 2, c), dfOk);
    EXPECT_NEAR(c[0], 1, 1e-6);
    EXPECT_NEAR(c[1], 0.5, 1e-6);
    EXPECT_NEAR(c[2], 2, 1e-6);
}

TEST_F(DataFitTest, IllConditionedLeavesUnpreparedRowsAlone) {
    const double zeros[] = {0, 0, 0};
    const double y[] = {1, 2, 3};
    double c[2] = {7, 7};
    EXPECT_EQ(DataFit(3, zeros, y, 1, c), dfIllConditioned);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[1], 7);
    // A single tiny x: row 0 (the point count) is fine, row 1 (sum x^2) is not.
    const double tiny[] = {0.0001};
    EXPECT_EQ(DataFit(1, tiny, y, 1, c), dfIllConditioned);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 7);
    EXPECT_EQ(DataFit(0, tiny, y, 0, c), dfIllConditioned);
}

TEST_F(DataFitTest, SweepLimit) {
    const double x[] = {1, 2, 3};
    const double y[] = {2, 4, 6};
    double c[2];
    DataFitSetMaxIters(0);  // one sweep is allowed, the fit needs more
    EXPECT_EQ(DataFit(3, x, y, 1, c), dfIterations);
    // The coefficients are those of the one sweep made.
    EXPECT_DOUBLE_EQ(c[0], 4.0);
    EXPECT_DOUBLE_EQ(c[1], (28.0 - 6.0 * 4.0) / 14.0);
    DataFitSetMaxIters(-1);  // no sweep at all
    EXPECT_EQ(DataFit(3, x, y, 1, c), dfIterations);
    EXPECT_EQ(c[0], 0);
    // A constant is found by the first sweep; the second, which changes
    // nothing, shows it.
    DataFitSetMaxIters(0);
    EXPECT_EQ(DataFit(3, x, y, 0, c), dfIterations);
    DataFitSetMaxIters(1);
    EXPECT_EQ(DataFit(3, x, y, 0, c), dfOk);
    EXPECT_DOUBLE_EQ(c[0], 4.0);
}

TEST_F(DataFitTest, PointsThatAreNotNumbersDoNotPassForAFit) {
    const double x[] = {1, 2, 3};
    const double y[] = {2, std::numeric_limits<double>::quiet_NaN(), 6};
    double c[2];
    EXPECT_EQ(DataFit(3, x, y, 1, c), dfDivergent);
    const double inf[] = {2, std::numeric_limits<double>::infinity(), 6};
    EXPECT_EQ(DataFit(3, x, inf, 1, c), dfDivergent);
}

TEST(DataFitErrorText, Codes) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {{-1, "Ill-conditioned"}, {0, "Ok"}, {1, "Divergent"}, {2, "Iterations"}, {3, "Unknown"}, {-2, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(DataFitErrorText(c.code), c.text);
}
