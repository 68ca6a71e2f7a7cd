#include "charts/seriesplot.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace faldmark {

namespace {

// Far outside any plot, but well inside what a painter takes.
double Clamped(double pixel) { return std::clamp(pixel, -1e6, 1e6); }

// A linear axis's pixel of a coordinate: origin + scale × coordinate.
struct Scale {
    double origin = 0, step = 0;
    explicit Scale(const QCPAxis* axis) : origin(axis->coordToPixel(0)), step(axis->coordToPixel(1) - origin) {}
    double operator()(double coordinate) const { return Clamped(origin + step * coordinate); }
};

}  // namespace

TSeriesPlottable::TSeriesPlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const std::vector<double>& points,
                                   const TSeriesFormat& format)
    : QCPAbstractPlottable(keyAxis, valueAxis),
      points_(points),
      format_(format),
      colour_(QColor::fromRgb(format.Colour)) {
    // Sharp as the screen's pixels: smoothing thousands of segments costs
    // several times the drawing.
    setAntialiased(false);
    setAntialiasedFill(false);
    setPen(QPen(colour_, format.Width));
    setBrush(colour_);
    setSelectable(QCP::stNone);
}

int TSeriesPlottable::PlottedCount() const {
    if (format_.SeriesKind == TSeriesFormat::Kind::FastLine) return static_cast<int>(points_.size());
    return static_cast<int>(std::count_if(points_.begin(), points_.end(), [](double p) { return !std::isnan(p); }));
}

double TSeriesPlottable::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TSeriesPlottable::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !points_.empty();
    return QCPRange(0, std::max<double>(0, static_cast<double>(points_.size()) - 1));
}

QCPRange TSeriesPlottable::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    foundRange = false;
    QCPRange range;
    for (double p : points_) {
        if (std::isnan(p)) continue;
        if (!foundRange) range = QCPRange(p, p);
        range.expand(p);
        foundRange = true;
    }
    return range;
}

void TSeriesPlottable::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || points_.empty()) return;
    const QCPRange keys = mKeyAxis->range();
    // One point beyond each end, so that lines run to the plot's edges.
    const int first = std::max(0, static_cast<int>(std::floor(keys.lower)) - 1);
    const int last = std::min(static_cast<int>(points_.size()) - 1, static_cast<int>(std::ceil(keys.upper)) + 1);
    if (first > last) return;
    switch (format_.SeriesKind) {
        case TSeriesFormat::Kind::FastLine:
            DrawLine(painter, first, last);
            break;
        case TSeriesFormat::Kind::Bar:
            DrawBars(painter, first, last);
            break;
        case TSeriesFormat::Kind::Point:
            DrawPoints(painter, first, last);
            break;
    }
}

void TSeriesPlottable::DrawLine(QCPPainter* painter, int first, int last) const {
    const Scale x(mKeyAxis.data()), y(mValueAxis.data());
    // A one-pixel pen on whole pixels takes the painter's fast path for thin
    // lines; a wider line is that thin line drawn again a pixel further
    // right and down for each pixel of width, which costs a fraction of what
    // the general stroker does.
    QPen pen(colour_, 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int width = std::max(1, format_.Width);
    QVector<QPoint> run;
    run.reserve(std::min(last - first + 1, 2 * (std::abs(static_cast<int>(x.step * (last - first))) + 2)));
    const auto add = [&](int px, double value) {
        const QPoint p(px, static_cast<int>(std::lround(y(value))));
        if (run.isEmpty() || run.back() != p) run << p;
    };
    const auto flush = [&] {
        for (int pass = 0; pass < width; ++pass) {
            if (pass > 0) painter->translate(1, 1);
            if (run.size() > 1)
                painter->drawPolyline(run.constData(), static_cast<int>(run.size()));
            else if (run.size() == 1)
                painter->drawPoint(run.front());
        }
        if (width > 1) painter->translate(-(width - 1), -(width - 1));
        run.clear();
    };
    if (std::abs(x.step) >= 1) {
        // A pixel or more a point: every point, a gap at each null.
        for (int i = first; i <= last; ++i) {
            const double v = points_[static_cast<size_t>(i)];
            if (std::isnan(v)) {
                flush();
                continue;
            }
            add(static_cast<int>(std::lround(x(i))), v);
        }
        flush();
        return;
    }
    // Several points a pixel column: a stroke from its lowest to its highest
    // value (entered at the end nearer its first value) draws the same line.
    int column = INT_MIN;
    double firstValue = 0, low = 0, high = 0;
    bool open = false;
    const auto close = [&] {
        if (!open) return;
        const bool upwards = firstValue - low <= high - firstValue;
        add(column, upwards ? low : high);
        add(column, upwards ? high : low);
        open = false;
    };
    for (int i = first; i <= last; ++i) {
        const double v = points_[static_cast<size_t>(i)];
        if (std::isnan(v)) {
            close();
            flush();
            continue;
        }
        const int c = static_cast<int>(std::floor(x(i)));
        if (!open || c != column) {
            close();
            column = c;
            firstValue = low = high = v;
            open = true;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    close();
    flush();
}

void TSeriesPlottable::DrawBars(QCPPainter* painter, int first, int last) const {
    const Scale x(mKeyAxis.data()), y(mValueAxis.data());
    const QRect clip = clipRect();
    // The bars stand on 0, or on the plot's edge when 0 is out of sight.
    const double base = std::clamp(y(0), static_cast<double>(clip.top() - 1), static_cast<double>(clip.bottom() + 1));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour_);
    // Whole pixels: the painter fills those without building a path.
    QVector<QRect> rects;
    const auto bar = [&](double left, double right, double low, double high) {
        const double a = y(low), b = y(high);
        const int l = static_cast<int>(std::lround(std::min(left, right)));
        const int r = std::max(l + 1, static_cast<int>(std::lround(std::max(left, right))));
        const int top = static_cast<int>(std::lround(std::min({a, b, base})));
        const int bottom = std::max(top + 1, static_cast<int>(std::lround(std::max({a, b, base}))));
        rects << QRect(QPoint(l, top), QPoint(r - 1, bottom - 1));
    };
    if (std::abs(x.step) >= 2) {
        // Wide bars: each as wide as its point.
        for (int i = first; i <= last; ++i) {
            const double v = points_[static_cast<size_t>(i)];
            if (!std::isnan(v)) bar(x(i - 0.5), x(i + 0.5), v, v);
        }
    } else {
        // Narrow bars: one column of the lowest to the highest per pixel.
        int column = INT_MIN;
        double low = 0, high = 0;
        bool open = false;
        for (int i = first; i <= last; ++i) {
            const double v = points_[static_cast<size_t>(i)];
            if (std::isnan(v)) continue;
            const int c = static_cast<int>(std::floor(x(i)));
            if (open && c == column) {
                low = std::min(low, v);
                high = std::max(high, v);
                continue;
            }
            if (open) bar(column, column + 1, low, high);
            column = c;
            low = high = v;
            open = true;
        }
        if (open) bar(column, column + 1, low, high);
    }
    if (!rects.isEmpty()) painter->drawRects(rects.constData(), static_cast<int>(rects.size()));
}

void TSeriesPlottable::DrawPoints(QCPPainter* painter, int first, int last) const {
    const Scale x(mKeyAxis.data()), y(mValueAxis.data());
    const int size = std::max(3, 2 * format_.Width);
    QPen outline(format_.Outlined ? QColor(Qt::black) : colour_, 1);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(colour_);
    QVector<QRect> rects;
    // A pointer drawn once for each pixel it lands on.
    int column = INT_MIN;
    std::vector<int> heights;
    for (int i = first; i <= last; ++i) {
        const double v = points_[static_cast<size_t>(i)];
        if (std::isnan(v)) continue;
        const double px = x(i), py = y(v);
        const int c = static_cast<int>(std::floor(px));
        if (c != column) {
            column = c;
            heights.clear();
        }
        const int h = static_cast<int>(std::floor(py));
        if (std::find(heights.begin(), heights.end(), h) != heights.end()) continue;
        heights.push_back(h);
        rects << QRect(static_cast<int>(std::lround(px)) - size / 2, h - size / 2, size - 1, size - 1);
    }
    if (!rects.isEmpty()) painter->drawRects(rects.constData(), static_cast<int>(rects.size()));
}

void TSeriesPlottable::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->fillRect(rect, colour_);
}

}  // namespace faldmark
