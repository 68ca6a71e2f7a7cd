// Direction glyphs: the mean of compass directions and where the glyphs go.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charts/direction.h"

using namespace faldmark;

TEST(MeanDirection, UnwrapsTheShortWayRound) {
    const double nan = std::nan("");
    const struct {
        std::vector<double> values;
        int mean;
    } cases[] = {
        {{350, 10}, 0},
        {{10, 350}, 0},
        {{90, 270}, 180},  // a half turn is not "more than half": 90 and 270
        {{0, 90}, 45},
        {{200, 200}, 200},  // the first step from 0 goes back to -160
        {{359.9, 0.9}, 0},  // truncated to 359 and 0: -1 and 0, mean 0
        {{0, 240, 120, 0, 240}, 120},  // turning backwards past a whole turn
        {{nan, 90}, 90},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_EQ(MeanDirection(c.values), c.mean);
    }
}

TEST(DirectionGlyphs, OneGlyphAboutEveryFiftyPixelsOverItsWindowsMiddle) {
    std::vector<double> points(96);
    for (size_t i = 0; i < points.size(); ++i) points[i] = i < 48 ? (i % 2 ? 350 : 10) : 90;
    // 96 points over 600 pixels: 6.25 pixels a point, windows of 8 points.
    const auto glyphs = DirectionGlyphs(points, 0, 96, 600);
    ASSERT_EQ(glyphs.size(), 11u);  // while the window's end stays before the last point
    EXPECT_EQ(glyphs[0].Point, 4);
    EXPECT_EQ(glyphs[0].Angle, 0);
    EXPECT_EQ(glyphs[0].Dx, 0);
    EXPECT_EQ(glyphs[0].Dy, -10);  // north points up
    EXPECT_EQ(glyphs[10].Point, 84);
    EXPECT_EQ(glyphs[10].Angle, 90);
    EXPECT_EQ(glyphs[10].Dx, 10);
    EXPECT_EQ(glyphs[10].Dy, 0);

    // Only the visible points, from the first visible one.
    const auto part = DirectionGlyphs(points, 48, 96, 600);
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(part[0].Point, 48 + 2);  // 48 points over 600 pixels: windows of 4

    EXPECT_TRUE(DirectionGlyphs(points, 0, 96, 6000).empty());  // wider than 50 pixels a point
    EXPECT_TRUE(DirectionGlyphs(points, 10, 10, 600).empty());
}

TEST(DirectionGlyphs, NoneWhereNothingWasLogged) {
    std::vector<double> points(96, std::nan(""));
    for (size_t i = 0; i < 20; ++i) points[i] = 90;
    points[40] = 180;  // one value in its window is enough
    const auto glyphs = DirectionGlyphs(points, 0, 96, 600);  // windows of 8 points
    std::vector<int> at, angles;
    for (const auto& g : glyphs) {
        at.push_back(g.Point);
        angles.push_back(g.Angle);
    }
    EXPECT_EQ(at, (std::vector<int>{4, 12, 20, 44}));
    EXPECT_EQ(angles, (std::vector<int>{90, 90, 90, 180}));
}
