/*
 * Draws one chart as a QCustomPlot widget. The constructor builds one plottable per model series,
 * in series order, on the left or right value axis, and LoadPoints copies the points in with point
 * indexes as keys. Two layerables draw on their own layers above "main": the decor (title, legend,
 * direction glyphs, selection bars) and a buffered cross-hair layer that is repainted alone.
 * ShowRange and ShowParams push the model's and view's ranges into the axes and set the date
 * ticker's label step, then redraw. RenderInto changes bar, layer and plottable visibility and the
 * background while recording a vector picture, then restores them and replots at the widget's
 * size.
 */
#include "charts/chartplot.h"

#include <QPicture>
#include <algorithm>
#include <cmath>

#include "charts/chartlayout.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "charts/direction.h"
#include "platform/formats.h"

namespace faldmark {

namespace {

QColor SeriesColour(const TSeriesFormat& format) { return QColor::fromRgb(format.Colour); }

// A copy of the base font at the given point size and weight; the base font itself is left as it
// was.
QFont SizedFont(const QFont& base, int points, bool bold = false) {
    QFont f = base;
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// An axis range QCustomPlot accepts: ordered, and wider than nothing.
QCPRange ValueRange(double min, double max) {
    // Non-finite ends give 0..1, reversed ends are swapped, and ends closer than 1e-9 are widened
    // by one each way, so min = max = 5 gives 4..6.
    if (!std::isfinite(min) || !std::isfinite(max)) return QCPRange(0, 1);
    if (min > max) std::swap(min, max);
    if (max - min < 1e-9) return QCPRange(min - 1, max + 1);
    return QCPRange(min, max);
}

}  // namespace

// The date axis's ticks: multiples of the label step over point indexes,
// labelled with the view's texts (the time, or the day at whole days).
class TPointTicker : public QCPAxisTicker {
public:
    // Holds the view by reference, so the view must outlive the ticker and its plot.
    explicit TPointTicker(const TChartView& view) : view_(view) {}
    // Point indexes between labelled ticks; ShowRange sets it for the shown range and the plot's
    // width.
    int Step = 96;

protected:
    // A fixed step in point indexes, with no minor ticks between labelled ones.
    double getTickStep(const QCPRange&) override { return Step; }
    int getSubTickCount(double) override { return 0; }
    // The tick positions are whatever DateTicks yields for the visible range at this step, turned
    // into doubles for QCustomPlot.
    QVector<double> createTickVector(double, const QCPRange& range) override {
        QVector<double> ticks;
        for (int t : DateTicks(range.lower, range.upper, Step)) ticks << t;
        return ticks;
    }
    // The tick is rounded to its point index (95.9999 gives 96) and labelled by the view with the
    // platform formats.
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return view_.AxisLabel(static_cast<int>(std::lround(tick)), Formats());
    }

private:
    const TChartView& view_;
};

// Title, legend, direction glyphs and selection bars, drawn over the plot
// after the series.
class TChartDecor : public QCPLayerable {
public:
    // Registers itself on the "decor" layer, so the plot must add that layer before creating this
    // object.
    TChartDecor(TChartPlot* plot) : QCPLayerable(plot, QStringLiteral("decor")), plot_(plot) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(true); }

    // Bars first, then glyphs, legend and title, so later items paint over earlier ones where they
    // overlap.
    void draw(QCPPainter* painter) override {
        const QRect area = plot_->PlotArea();
        const TChartModel& model = plot_->Model();
        DrawBars(painter, area);
        DrawGlyphs(painter, area);
        DrawLegend(painter, area);
        if (!model.Params.Title.isEmpty()) {
            painter->setFont(SizedFont(plot_->font(), 8, true));
            painter->setPen(Qt::black);
            const QFontMetrics fm(painter->font());
            // The title's baseline sits the font's descent plus one pixel above the plot area, so
            // its descenders end just above the plot's top edge.
            painter->drawText(QPoint(area.left(), area.top() - fm.descent() - 1), model.Params.Title);
        }
    }

private:
    void DrawBars(QCPPainter* painter, const QRect& area) const {
        // Nothing is drawn unless a bar is on; RenderInto turns both off while it records.
        if (!plot_->leftBar_ && !plot_->rightBar_) return;
        // Each bar is 1% of the widget's width and at least 2 pixels: 800 pixels gives 8, while
        // 150 gives 1.5, which rounds to 2.
        const int w = std::max(2, static_cast<int>(std::lround(plot_->width() * 0.01)));
        painter->setPen(Qt::NoPen);
        painter->setBrush(plot_->palette().color(QPalette::Button).darker(115));
        // Both bars span the plot area's height, each 2 pixels in from its side of the widget.
        if (plot_->leftBar_) painter->drawRect(QRect(2, area.top(), w, area.height()));
        if (plot_->rightBar_) painter->drawRect(QRect(plot_->width() - (w + 2), area.top(), w, area.height()));
    }

    // Right-aligned above the plot, the last series rightmost.
    void DrawLegend(QCPPainter* painter, const QRect& area) const {
        painter->setFont(SizedFont(plot_->font(), 7));
        const QFontMetrics fm(painter->font());
        const int h = fm.height();
        // Entries are laid right to left from the plot area's right edge, each taking its text
        // width plus 18 pixels. With x = 500 and a 40-pixel title, the text fills 460..500, the
        // 11-pixel swatch 447..458, and the next entry ends at 442.
        int x = area.right();
        const auto& series = plot_->Model().Series;
        for (auto it = series.rbegin(); it != series.rend(); ++it) {
            const TChartSeries& s = **it;
            const int w = fm.horizontalAdvance(s.Title);
            const int top = area.top() - h - 1;
            painter->setPen(Qt::black);
            painter->drawText(QRect(x - w, top, w, h), Qt::AlignLeft | Qt::AlignVCenter, s.Title);
            // The swatch height comes from the format, at least 2 pixels, and is centred on the
            // text line.
            const int swatchH = std::max(2, s.Format.SwatchHeight());
            painter->setPen(Qt::NoPen);
            painter->setBrush(SeriesColour(s.Format));
            painter->drawRect(QRect(x - w - 13, top + (h - swatchH) / 2, 11, swatchH));
            x -= w + 18;
        }
    }

    void DrawGlyphs(QCPPainter* painter, const QRect& area) const {
        const QCPRange range = plot_->xAxis->range();
        // Only whole point indexes inside the visible x range count: 2.3..9.8 gives points 3 to 9,
        // also capped at the series' own last point.
        const int first = std::max(0, static_cast<int>(std::ceil(range.lower)));
        for (const TChartSeries* s : plot_->Model().Series) {
            if (s->Format.Marker != TSeriesFormat::Special::Direction) continue;
            const int last = std::min(static_cast<int>(s->Points.size()) - 1, static_cast<int>(std::floor(range.upper)));
            const int y = area.top() + 16;
            // DirectionGlyphs gets the visible points and the plot width. Each glyph it returns is
            // a white circle of radius 12, 16 pixels below the plot's top, with a red stroke from
            // its centre by the glyph's Dx and Dy.
            for (const TDirectionGlyph& g : DirectionGlyphs(s->Points, first, last, area.width())) {
                // The glyph's point index mapped to a pixel column on the date axis.
                const int x = static_cast<int>(std::lround(plot_->xAxis->coordToPixel(g.Point)));
                painter->setPen(QPen(Qt::black, 1));
                painter->setBrush(Qt::white);
                painter->drawEllipse(QPoint(x, y), 12, 12);
                painter->setPen(QPen(Qt::red, 2));
                painter->drawLine(QPoint(x, y), QPoint(x + g.Dx, y + g.Dy));
            }
        }
    }

    // The plot, which is also this object's QObject parent.
    TChartPlot* plot_;
};

// The cross-hair and the date label on their own buffered layer: moving
// them repaints that layer alone and leaves nothing behind.  Blue is what
// yellow XORed onto the white chart gives.
class TCrossHairLayer : public QCPLayerable {
public:
    // Registers on the "crosshair" layer, which the plot makes buffered so that MoveCrossHair and
    // SetDateLabel repaint only it.
    TCrossHairLayer(TChartPlot* plot) : QCPLayerable(plot, QStringLiteral("crosshair")), plot_(plot) {}
    QPoint At;  // null: none
    QString DateLabel;

protected:
    // No antialiasing, so one-pixel lines stay exactly one pixel wide.
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    void draw(QCPPainter* painter) override {
        const QRect area = plot_->PlotArea();
        // The date label is drawn whether or not the cross-hair is shown.
        DrawDateLabel(painter, area);
        if (At.isNull() || !area.contains(At)) return;
        painter->setPen(QPen(QColor(0, 0, 255), 1));
        painter->drawLine(QPoint(At.x(), area.top()), QPoint(At.x(), area.bottom()));
        painter->drawLine(QPoint(area.left(), At.y()), QPoint(area.right(), At.y()));
    }

private:
    // Bold on yellow, its bottom on the plot's top edge at the left.
    void DrawDateLabel(QCPPainter* painter, const QRect& area) const {
        if (DateLabel.isEmpty()) return;
        painter->setFont(SizedFont(plot_->font(), 8, true));
        const QFontMetrics fm(painter->font());
        // The box is the text width plus 6 pixels (3 on each side) and one pixel taller than a
        // line, with its bottom row directly above the plot area's top row.
        const QRect box(area.left(), area.top() - fm.height() - 1, fm.horizontalAdvance(DateLabel) + 6, fm.height() + 1);
        painter->fillRect(box, Qt::yellow);
        painter->setPen(Qt::black);
        painter->drawText(box, Qt::AlignCenter, DateLabel);
    }

private:
    TChartPlot* plot_;
};

// Set-up order matters: the decor and crosshair layers are added above "main" before the two
// layerables that name them are created, and the ticker is kept so ShowRange can change its step.
TChartPlot::TChartPlot(TChartModel& model, const TChartView& view, QWidget* parent)
    : QCustomPlot(parent), model_(model), view_(view) {
    setBackground(Qt::white);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setNoAntialiasingOnDrag(true);
    addLayer(QStringLiteral("decor"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    addLayer(QStringLiteral("crosshair"), layer(QStringLiteral("decor")), QCustomPlot::limAbove);
    // Buffered, so this layer can be replotted by itself when the cross-hair or date label
    // changes.
    layer(QStringLiteral("crosshair"))->setMode(QCPLayer::lmBuffered);

    const QFont axisFont = SizedFont(font(), 7);
    const QFont titleFont = SizedFont(font(), 8, true);
    ticker_ = QSharedPointer<TPointTicker>::create(view);
    xAxis->setTicker(ticker_);
    xAxis->setTickLabelFont(axisFont);
    // The date axis draws no base line; its dotted grid marks the ticks.
    xAxis->setBasePen(Qt::NoPen);
    xAxis->grid()->setPen(QPen(QColor(210, 210, 210), 0, Qt::DotLine));
    // Both value axes are shown with tick labels in %g format with six significant digits.
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        axis->setVisible(true);
        axis->setTickLabels(true);
        axis->setTickLabelFont(axisFont);
        axis->setLabelFont(titleFont);
        axis->setNumberFormat(QStringLiteral("g"));
        axis->setNumberPrecision(6);
    }
    yAxis->grid()->setPen(QPen(QColor(210, 210, 210), 0, Qt::DotLine));
    // Only the left axis draws horizontal grid lines, so the two scales do not lay two grids over
    // each other.
    yAxis2->grid()->setVisible(false);
    yAxis->setLabel(model.Params.LeftAxisTitle.trimmed());
    yAxis2->setLabel(model.Params.RightAxisTitle.trimmed());

    // One plottable per series is pushed to plottables_ in the model's series order, which
    // LoadPoints and PlottedCounts rely on.
    for (TChartSeries* s : model.Series) {
        QCPAxis* valueAxis = s->Format.RightAxis ? yAxis2 : yAxis;
        const QColor colour = SeriesColour(s->Format);
        switch (s->Format.SeriesKind) {
            case TSeriesFormat::Kind::Bar: {
                auto* bars = new QCPBars(xAxis, valueAxis);
                // Each bar is one point index wide, so neighbouring bars meet with no gap.
                bars->setWidth(1);
                bars->setPen(QPen(colour));
                bars->setBrush(colour);
                bars->setAntialiased(false);
                plottables_.push_back(bars);
                break;
            }
            case TSeriesFormat::Kind::Point: {
                QCPGraph* graph = addGraph(xAxis, valueAxis);
                graph->setLineStyle(QCPGraph::lsNone);
                // Square markers are filled with the series colour and outlined black when the
                // format asks. Their side is max(3, 2 × Width), so Width 1 gives 3 and Width 4
                // gives 8.
                const QPen outline = s->Format.Outlined ? QPen(Qt::black, 1) : QPen(colour);
                graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, outline, colour,
                                                       std::max(3, 2 * s->Format.Width)));
                plottables_.push_back(graph);
                break;
            }
            case TSeriesFormat::Kind::FastLine: {
                QCPGraph* graph = addGraph(xAxis, valueAxis);
                graph->setPen(QPen(colour, s->Format.Width));
                graph->setAdaptiveSampling(true);
                // A fast line, as sharp as the screen's pixels: smoothing
                // thousands of points costs several times the drawing.
                graph->setAntialiased(false);
                plottables_.push_back(graph);
                break;
            }
        }
        // The plottable added in this pass takes the series' title.
        plottables_.back()->setName(s->Title);
    }
    decor_ = new TChartDecor(this);
    crossHair_ = new TCrossHairLayer(this);
    // Points are loaded last, once every plottable exists.
    LoadPoints();
}

TChartPlot::~TChartPlot() = default;

void TChartPlot::LoadPoints() {
    // Series and plottables are paired by index, and only as far as both lists go.
    for (size_t i = 0; i < plottables_.size() && i < model_.Series.size(); ++i) {
        const std::vector<double>& points = model_.Series[i]->Points;
        QVector<double> keys, values;
        keys.reserve(static_cast<qsizetype>(points.size()));
        values.reserve(static_cast<qsizetype>(points.size()));
        // A line breaks at a null point (NaN); a bar or a point has nothing
        // to draw there.
        const bool line = model_.Series[i]->Format.SeriesKind == TSeriesFormat::Kind::FastLine;
        for (size_t p = 0; p < points.size(); ++p) {
            // Dropping null points leaves bar and point series with fewer keys than Points;
            // PlottedCounts reports what actually went in.
            if (!line && TChartSeries::IsNull(points[p])) continue;
            // The key is the point's index, which is the date axis's unit.
            keys << static_cast<double>(p);
            values << points[p];
        }
        // Keys rise with p, so the data is passed as already sorted.
        if (auto* graph = qobject_cast<QCPGraph*>(plottables_[i]))
            graph->setData(keys, values, true);
        else if (auto* bar = qobject_cast<QCPBars*>(plottables_[i]))
            bar->setData(keys, values, true);
    }
}

void TChartPlot::ShowParams() {
    yAxis->setLabel(model_.Params.LeftAxisTitle.trimmed());
    yAxis2->setLabel(model_.Params.RightAxisTitle.trimmed());
    ShowValueRanges();
    replot();
}

void TChartPlot::ShowValueRanges() {
    yAxis->setRange(ValueRange(model_.LeftAxis.Min, model_.LeftAxis.Max));
    yAxis2->setRange(ValueRange(model_.RightAxis.Min, model_.RightAxis.Max));
}

void TChartPlot::ShowRange(double dateMin, double dateMax) {
    // The range is at least one point index wide: 10..10 shows 10..11.
    xAxis->setRange(dateMin, std::max(dateMax, dateMin + 1));
    ShowValueRanges();
    // The plot's width from the margins the layout fixed (the axis rect
    // itself is sized only by the next replot); a label as wide as the day
    // format's text and half again for the gap between labels.
    const QMargins m = axisRect()->margins();
    const QFontMetrics fm(xAxis->tickLabelFont());
    const int labelWidth = fm.horizontalAdvance(view_.DayFormat);
    // The label step is computed from the shown range, the plot width between the margins (never
    // below 0), the widget's width, and a per-label spacing of at least 1. A 60-pixel day text
    // asks for 90 pixels.
    ticker_->Step = DateLabelStep(dateMin, dateMax, std::max(0, width() - m.left() - m.right()), width(),
                                  std::max(1, labelWidth + labelWidth / 2));
    replot();
}

void TChartPlot::SetDateLabels(bool shown) {
    // Ticks stay on; only their texts come and go.
    xAxis->setTickLabels(shown);
    xAxis->setTicks(true);
}

void TChartPlot::SetTopMargin(int pixels) {
    // The top margin is fixed and removed from the automatic sides, so the layout no longer
    // recomputes it; the other sides keep their setting.
    QMargins m = axisRect()->margins();
    m.setTop(pixels);
    axisRect()->setMargins(m);
    QCP::MarginSides automatic = axisRect()->autoMargins();
    automatic.setFlag(QCP::msTop, false);
    axisRect()->setAutoMargins(automatic);
}

void TChartPlot::SetSideMargins(int left, int right) {
    // The automatic sides are rebuilt: the bottom always, left and right only when given a
    // negative value, the top never. For example, (-1, 40) lets the left follow its labels and
    // fixes the right at 40.
    QCP::MarginSides automatic(QCP::msBottom);
    QMargins m = axisRect()->margins();
    if (left < 0)
        automatic |= QCP::msLeft;
    else
        m.setLeft(left);
    if (right < 0)
        automatic |= QCP::msRight;
    else
        m.setRight(right);
    axisRect()->setAutoMargins(automatic);
    axisRect()->setMargins(m);
}

// These are the margins as last laid out; for an automatic side, that is what its labels took at
// the last replot.
int TChartPlot::LeftMarginNeeded() const { return axisRect()->margins().left(); }
int TChartPlot::RightMarginNeeded() const { return axisRect()->margins().right(); }

void TChartPlot::SetSelectionBars(bool left, bool right) {
    // Unchanged bars cause no repaint; a change queues one replot rather than drawing at once.
    if (left == leftBar_ && right == rightBar_) return;
    leftBar_ = left;
    rightBar_ = right;
    replot(QCustomPlot::rpQueuedReplot);
}

void TChartPlot::MoveCrossHair(const QPoint& at) {
    // The same position repaints nothing; otherwise only the buffered crosshair layer is redrawn.
    if (crossHair_->At == at) return;
    crossHair_->At = at;
    layer(QStringLiteral("crosshair"))->replot();
}

QPoint TChartPlot::CrossHair() const { return crossHair_->At; }

void TChartPlot::SetDateLabel(const QString& text) {
    // An unchanged text repaints nothing.
    if (crossHair_->DateLabel == text) return;
    crossHair_->DateLabel = text;
    layer(QStringLiteral("crosshair"))->replot();
}

QString TChartPlot::DateLabel() const { return crossHair_->DateLabel; }

QRect TChartPlot::RenderInto(QPainter& painter, const QRect& target, TChartLayers layers) {
    // The bars are saved and switched off so that no drawing carries them; they are restored at
    // the end.
    const bool left = leftBar_, right = rightBar_;
    leftBar_ = rightBar_ = false;
    // The cross-hair and date label never go into a drawing.  A layer hides
    // all that hangs from what it holds (the axis rect on "background"
    // carries the series, the plot's layout on "main" everything), so the
    // series alone are drawn by hiding the other layers but those two, and
    // all but the series by hiding each series.
    std::vector<std::pair<QCPLayer*, bool>> shownLayers;
    // Each layer's visibility is saved for restoring. For Series only "main" and "background" stay
    // visible; for All and AllButSeries every layer except "crosshair" does.
    for (int i = 0; i < layerCount(); ++i) {
        QCPLayer* l = layer(i);
        shownLayers.emplace_back(l, l->visible());
        const bool keep = layers != TChartLayers::Series || l->name() == QStringLiteral("main") ||
                          l->name() == QStringLiteral("background");
        l->setVisible(keep && l->name() != QStringLiteral("crosshair"));
    }
    if (layers == TChartLayers::AllButSeries)
        for (QCPAbstractPlottable* p : plottables_) p->setVisible(false);
    // The background brush is saved; Series records with no background, so only the series
    // themselves are painted.
    const QBrush background = mBackgroundBrush;
    if (layers == TChartLayers::Series) setBackground(Qt::NoBrush);
    // Recorded as a picture at the target's size, so that lines and texts
    // stay vectors on printers and in PDF and SVG files.
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        // toPainter lays the plot out at the target's size and draws into the recorder; the
        // recorder's scope ends before the picture is used, which finishes the recording.
        toPainter(&recorder, target.width(), target.height());
    }
    // Laid out at the target's size until the next replot.
    const QRect area = axisRect()->rect().translated(target.topLeft());
    painter.drawPicture(target.topLeft(), picture);
    setBackground(background);
    for (const auto& [l, visible] : shownLayers) l->setVisible(visible);
    // Every plottable is made visible again, whichever layers were asked for.
    for (QCPAbstractPlottable* p : plottables_) p->setVisible(true);
    leftBar_ = left;
    rightBar_ = right;
    // Drawing at another size laid the plot out for it: back to the widget.
    replot();
    return area;
}

QRect TChartPlot::PlotArea() const { return axisRect()->rect(); }
// Returns a fractional point index: 12.5 lies midway between points 12 and 13.
double TChartPlot::PointAt(int x) const { return xAxis->pixelToCoord(x); }
double TChartPlot::LeftValueAt(int y) const { return yAxis->pixelToCoord(y); }
double TChartPlot::RightValueAt(int y) const { return yAxis2->pixelToCoord(y); }

// Counts follow plottables_ order, which is series order; bar and point series count only their
// non-null points.
std::vector<int> TChartPlot::PlottedCounts() const {
    std::vector<int> counts;
    for (QCPAbstractPlottable* p : plottables_) {
        if (auto* graph = qobject_cast<QCPGraph*>(p))
            counts.push_back(graph->data()->size());
        else if (auto* bar = qobject_cast<QCPBars*>(p))
            counts.push_back(bar->data()->size());
    }
    return counts;
}

void TChartPlot::mousePressEvent(QMouseEvent* event) {
    // QCustomPlot handles the event first; the signal then gives the position in whole widget
    // pixels.
    QCustomPlot::mousePressEvent(event);
    emit Pressed(this, event->button(), event->position().toPoint());
}

void TChartPlot::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    emit Hovered(this, event->position().toPoint());
}

void TChartPlot::leaveEvent(QEvent* event) {
    QCustomPlot::leaveEvent(event);
    emit Left(this);
}

}  // namespace faldmark
