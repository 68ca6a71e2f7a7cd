/*
 * Reduces a series of compass directions to mean angles and places needle glyphs over windows of
 * about 50 pixels of the visible points; DirectionGlyphs cuts the windows and MeanDirection
 * averages each.
 */
#include "charts/direction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace faldmark {

int MeanDirection(std::span<const double> values) {
    long long prev = 0, unwrapped = 0, sum = 0, count = 0;
    for (double value : values) {
        if (std::isnan(value)) continue;
        const long long v = static_cast<long long>(std::trunc(value));
        // prev starts at 0, so the first value is unwrapped against north: 270 becomes −90. Null
        // points keep prev, so the unwrapping runs on across gaps.
        long long step = v - prev;
        if (step <= -180)
            step += 360;
        else if (step > 180)
            step -= 360;
        unwrapped += step;
        sum += unwrapped;
        prev = v;
        ++count;
    }
    if (count == 0) return 0;
    // Unwrapping may run past a whole turn either way; the direction is the
    // same, brought into 0 ... 359.
    return static_cast<int>(((sum / count) % 360 + 360) % 360);
}

std::vector<TDirectionGlyph> DirectionGlyphs(std::span<const double> points, int firstVisible, int lastVisible,
                                             double plotWidth) {
    std::vector<TDirectionGlyph> glyphs;
    const int n = lastVisible - firstVisible;
    if (n <= 0 || plotWidth <= 0) return glyphs;
    const double pixelsPerPoint = plotWidth / n;
    // 672 points over 700 pixels is 1.04 pixels a point, a window of 48; points wider than 50
    // pixels give 0 and no glyphs.
    const int window = static_cast<int>(std::trunc(50 / pixelsPerPoint));
    if (window <= 0) return glyphs;
    const int size = static_cast<int>(points.size());
    // Only windows ending before lastVisible get a glyph; count trims the last one at the data's
    // end.
    for (int i = std::max(0, firstVisible); i + window < lastVisible && i < size; i += window) {
        const int count = std::min(window, size - i);
        const auto values = points.subspan(static_cast<size_t>(i), static_cast<size_t>(count));
        // Where nothing was logged no direction is shown, not north.
        if (std::all_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) continue;
        TDirectionGlyph g;
        g.Point = i + window / 2;
        g.Angle = MeanDirection(values);
        const double a = g.Angle * std::numbers::pi / 180;
        // A needle 10 pixels long: 90 degrees gives Dx 10, Dy 0; 0 degrees gives Dy −10, pointing
        // up.
        g.Dx = static_cast<int>(std::lround(10 * std::sin(a)));
        g.Dy = -static_cast<int>(std::lround(10 * std::cos(a)));
        glyphs.push_back(g);
    }
    return glyphs;
}

}  // namespace faldmark
