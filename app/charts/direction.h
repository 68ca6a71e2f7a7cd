// Direction glyphs over a series of compass directions (degrees, 0 north,
// 90 east): a circle about every 50 pixels with a line pointing the mean
// direction of the points it stands for.
#pragma once

#include <span>
#include <vector>

namespace faldmark {

// The mean of compass directions: each value (truncated to whole degrees)
// is unwrapped against the previous one (a step of more than half a turn
// goes the short way round), the unwrapped values averaged with integer
// division and brought into 0 ... 359.  So 350 and 10 give 0.  Null points
// (NaN) are left out; 0 when there is no value.
int MeanDirection(std::span<const double> values);

struct TDirectionGlyph {
    int Point = 0;  // the point index the glyph stands over
    int Angle = 0;  // the mean direction of its points
    // End of its needle from the centre, in pixels, screen y downwards.
    int Dx = 0, Dy = 0;
};

// The glyphs of the points firstVisible ... lastVisible drawn over a plot
// `plotWidth` pixels wide: windows of Trunc(50 / pixels per point) points,
// each glyph over the middle of its window; none over a window of null
// points only.
std::vector<TDirectionGlyph> DirectionGlyphs(std::span<const double> points, int firstVisible, int lastVisible,
                                             double plotWidth);

}  // namespace faldmark
