#include "charts/chartplot.h"

#include <QPicture>
#include <algorithm>
#include <cmath>

#include "charts/chartlayout.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "charts/direction.h"
#include "charts/readouts.h"
#include "charts/seriesplot.h"
#include "platform/formats.h"

namespace faldmark {

namespace {

QColor SeriesColour(const TSeriesFormat& format) { return QColor::fromRgb(format.Colour); }

QFont SizedFont(const QFont& base, int points, bool bold = false) {
    QFont f = base;
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// The value axes' numbers in the screen's decimal separator, without
// thousands separators (a 4-digit meter reads 1250, not 1.250).
QLocale NumberLocale(const TFormatSettings& formats) {
    QLocale locale = formats.Locale.decimalPoint() == QString(formats.DecimalSeparator) ? formats.Locale : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// An axis range QCustomPlot accepts: ordered, and wider than nothing.
QCPRange ValueRange(double min, double max) {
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
    explicit TPointTicker(const TChartView& view) : view_(view) {}
    int Step = 96;

protected:
    double getTickStep(const QCPRange&) override { return Step; }
    int getSubTickCount(double) override { return 0; }
    QVector<double> createTickVector(double, const QCPRange& range) override {
        QVector<double> ticks;
        for (int t : DateTicks(range.lower, range.upper, Step)) ticks << t;
        return ticks;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return view_.AxisLabel(static_cast<int>(std::lround(tick)), ScreenFormats());
    }

private:
    const TChartView& view_;
};

// Title, legend, direction glyphs and selection bars, drawn over the plot
// after the series.
class TChartDecor : public QCPLayerable {
public:
    TChartDecor(TChartPlot* plot) : QCPLayerable(plot, QStringLiteral("decor")), plot_(plot) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(true); }

    void draw(QCPPainter* painter) override {
        const QRect area = plot_->PlotArea();
        const TChartModel& model = plot_->Model();
        DrawBars(painter, area);
        DrawGlyphs(painter, area);
        const TChartBand band = plot_->Band(area);
        DrawLegend(painter, area, band);
        if (!model.Params.Title.isEmpty()) {
            painter->setFont(plot_->TitleFont());
            painter->setPen(Qt::black);
            painter->drawText(plot_->BandRow(area, 0), Qt::AlignLeft | Qt::AlignVCenter, model.Params.Title);
        }
    }

private:
    void DrawBars(QCPPainter* painter, const QRect& area) const {
        if (!plot_->leftBar_ && !plot_->rightBar_) return;
        const int w = std::max(2, static_cast<int>(std::lround(plot_->width() * 0.01)));
        painter->setPen(Qt::NoPen);
        painter->setBrush(plot_->palette().color(QPalette::Button).darker(115));
        if (plot_->leftBar_) painter->drawRect(QRect(2, area.top(), w, area.height()));
        if (plot_->rightBar_) painter->drawRect(QRect(plot_->width() - (w + 2), area.top(), w, area.height()));
    }

    // Right-aligned above the plot, the last series rightmost, in as many
    // rows as the width needs.
    void DrawLegend(QCPPainter* painter, const QRect& area, const TChartBand& band) const {
        painter->setFont(plot_->LegendFont());
        const auto& series = plot_->Model().Series;
        for (size_t k = 0; k < series.size() && k < band.Items.size(); ++k) {
            const TChartSeries& s = *series[k];
            const QRect row = plot_->BandRow(area, band.Items[k].Row);
            const int left = band.Items[k].Left;
            const int swatchH = std::max(2, s.Format.SwatchHeight());
            painter->setPen(Qt::NoPen);
            painter->setBrush(SeriesColour(s.Format));
            painter->drawRect(QRect(left, row.top() + (row.height() - swatchH) / 2, kSwatchWidth, swatchH));
            painter->setPen(Qt::black);
            painter->drawText(QRect(left + kSwatchWidth + kSwatchGap, row.top(), area.width(), row.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, s.Title);
        }
    }

    void DrawGlyphs(QCPPainter* painter, const QRect& area) const {
        const QCPRange range = plot_->xAxis->range();
        const int first = std::max(0, static_cast<int>(std::ceil(range.lower)));
        for (const TChartSeries* s : plot_->Model().Series) {
            if (s->Format.Marker != TSeriesFormat::Special::Direction) continue;
            const int last = std::min(static_cast<int>(s->Points.size()) - 1, static_cast<int>(std::floor(range.upper)));
            const int y = area.top() + 16;
            for (const TDirectionGlyph& g : DirectionGlyphs(s->Points, first, last, area.width())) {
                const int x = static_cast<int>(std::lround(plot_->xAxis->coordToPixel(g.Point)));
                painter->setPen(QPen(Qt::black, 1));
                painter->setBrush(Qt::white);
                painter->drawEllipse(QPoint(x, y), 12, 12);
                painter->setPen(QPen(Qt::red, 2));
                painter->drawLine(QPoint(x, y), QPoint(x + g.Dx, y + g.Dy));
            }
        }
    }

    TChartPlot* plot_;
};

TChartPlot::TChartPlot(TChartModel& model, const TChartView& view, QWidget* parent)
    : QCustomPlot(parent), model_(model), view_(view) {
    setBackground(Qt::white);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setNoAntialiasingOnDrag(true);
    addLayer(QStringLiteral("decor"), layer(QStringLiteral("main")), QCustomPlot::limAbove);

    setLocale(NumberLocale(ScreenFormats()));
    const QFont axisFont = SizedFont(font(), 7);
    const QFont titleFont = TitleFont();
    ticker_ = QSharedPointer<TPointTicker>::create(view);
    xAxis->setTicker(ticker_);
    xAxis->setTickLabelFont(axisFont);
    xAxis->setBasePen(Qt::NoPen);
    xAxis->grid()->setPen(QPen(QColor(210, 210, 210), 0, Qt::DotLine));
    for (QCPAxis* axis : {yAxis, yAxis2}) {
        axis->setVisible(true);
        axis->setTickLabels(true);
        axis->setTickLabelFont(axisFont);
        axis->setLabelFont(titleFont);
        axis->setNumberFormat(QStringLiteral("g"));
        axis->setNumberPrecision(6);
    }
    yAxis->grid()->setPen(QPen(QColor(210, 210, 210), 0, Qt::DotLine));
    yAxis2->grid()->setVisible(false);
    yAxis->setLabel(model.Params.LeftAxisTitle.trimmed());
    yAxis2->setLabel(model.Params.RightAxisTitle.trimmed());

    // The series draw themselves from the model's points; the plot keeps no
    // legend of its own.
    setAutoAddPlottableToLegend(false);
    for (TChartSeries* s : model.Series) {
        auto* plottable = new TSeriesPlottable(xAxis, s->Format.RightAxis ? yAxis2 : yAxis, s->Points, s->Format);
        plottable->setName(s->Title);
        plottables_.push_back(plottable);
    }
    const QFontMetrics legend(LegendFont());
    for (const TChartSeries* s : model.Series) legendWidths_.push_back(legend.horizontalAdvance(s->Title));
    const QFontMetrics title(TitleFont());
    titleWidth_ = model.Params.Title.isEmpty() ? 0 : title.horizontalAdvance(model.Params.Title);
    // Room for the widest date label: a two-digit day, month and hour.
    dateLabelRoom_ = title.horizontalAdvance(CursorDateText(ToDateTime(QDate(2028, 12, 28), QTime(23, 58)),
                                                            ScreenFormats())) + 6;
    decor_ = new TChartDecor(this);
}

TChartPlot::~TChartPlot() = default;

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
    ApplyTopMargin();
    xAxis->setRange(dateMin, std::max(dateMax, dateMin + 1));
    ShowValueRanges();
    // The plot's width from the margins the layout fixed (the axis rect
    // itself is sized only by the next replot); a label as wide as the day
    // format's text and half again for the gap between labels.
    const QMargins m = axisRect()->margins();
    const QFontMetrics fm(xAxis->tickLabelFont());
    const int labelWidth = fm.horizontalAdvance(view_.DayFormat);
    ticker_->Step = DateLabelStep(dateMin, dateMax, std::max(0, width() - m.left() - m.right()), width(),
                                  std::max(1, labelWidth + labelWidth / 2));
    replot();
}

void TChartPlot::SetDateLabels(bool shown) {
    xAxis->setTickLabels(shown);
    xAxis->setTicks(true);
}

QFont TChartPlot::TitleFont() const { return SizedFont(font(), 8, true); }
QFont TChartPlot::LegendFont() const { return SizedFont(font(), 7); }

int TChartPlot::RowHeight() const { return QFontMetrics(TitleFont()).height() + 2; }

QRect TChartPlot::BandRow(const QRect& area, int row) const {
    const int h = RowHeight();
    return QRect(area.left(), area.top() - (row + 1) * h - 1, area.width(), h);
}

TChartBand TChartPlot::Band(const QRect& area) const {
    return PlaceChartBand(area.left(), area.right(), titleWidth_, dateLabelRoom_, legendWidths_);
}

int TChartPlot::BandHeight() const {
    const QMargins m = axisRect()->margins();
    const QRect area(m.left(), 0, std::max(1, width() - m.left() - m.right()), 1);
    return Band(area).Rows * RowHeight() + 3;
}

void TChartPlot::SetTopMargin(int pixels) {
    topMargin_ = pixels;
    ApplyTopMargin();
}

void TChartPlot::ApplyTopMargin() {
    QMargins m = axisRect()->margins();
    // The layout's share of the height, or what the title and legend need.
    const int pixels = std::max(topMargin_, BandHeight());
    if (m.top() == pixels && !axisRect()->autoMargins().testFlag(QCP::msTop)) return;
    m.setTop(pixels);
    axisRect()->setMargins(m);
    QCP::MarginSides automatic = axisRect()->autoMargins();
    automatic.setFlag(QCP::msTop, false);
    axisRect()->setAutoMargins(automatic);
}

void TChartPlot::SetSideMargins(int left, int right) {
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
    ApplyTopMargin();
}

int TChartPlot::LeftMarginNeeded() const { return axisRect()->margins().left(); }
int TChartPlot::RightMarginNeeded() const { return axisRect()->margins().right(); }

void TChartPlot::SetSelectionBars(bool left, bool right) {
    if (left == leftBar_ && right == rightBar_) return;
    leftBar_ = left;
    rightBar_ = right;
    replot(QCustomPlot::rpQueuedReplot);
}

void TChartPlot::MoveCrossHair(const QPoint& at) {
    if (crossHairAt_ == at) return;
    crossHairAt_ = at;
    update();
}

QPoint TChartPlot::CrossHair() const { return crossHairAt_; }

void TChartPlot::SetDateLabel(const QString& text) {
    if (dateLabel_ == text) return;
    dateLabel_ = text;
    update();
}

QString TChartPlot::DateLabel() const { return dateLabel_; }

// The cross-hair and the date label over the drawn chart: moving them
// repaints the widget from the chart's buffer and leaves nothing behind,
// without drawing the chart again.  Blue is what yellow XORed onto the
// white chart gives.
void TChartPlot::paintEvent(QPaintEvent* event) {
    QCustomPlot::paintEvent(event);
    if (dateLabel_.isEmpty() && crossHairAt_.isNull()) return;
    QPainter painter(this);
    const QRect area = PlotArea();
    if (!dateLabel_.isEmpty()) {
        // Bold on yellow, on the plot's top edge after the chart's title.
        painter.setFont(TitleFont());
        const QFontMetrics fm(painter.font());
        const QRect row = BandRow(area, 0);
        const QRect box(Band(area).DateLabelLeft, row.top(), fm.horizontalAdvance(dateLabel_) + 6, row.height());
        painter.fillRect(box, Qt::yellow);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, dateLabel_);
    }
    if (crossHairAt_.isNull() || !area.contains(crossHairAt_)) return;
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.drawLine(QPoint(crossHairAt_.x(), area.top()), QPoint(crossHairAt_.x(), area.bottom()));
    painter.drawLine(QPoint(area.left(), crossHairAt_.y()), QPoint(area.right(), crossHairAt_.y()));
}

QRect TChartPlot::RenderInto(QPainter& painter, const QRect& target, TChartLayers layers) {
    const bool left = leftBar_, right = rightBar_;
    leftBar_ = rightBar_ = false;
    // The cross-hair and date label are painted over the widget only, never
    // into a drawing.  A layer hides all that hangs from what it holds (the axis rect on "background"
    // carries the series, the plot's layout on "main" everything), so the
    // series alone are drawn by hiding the other layers but those two, and
    // all but the series by hiding each series.
    std::vector<std::pair<QCPLayer*, bool>> shownLayers;
    for (int i = 0; i < layerCount(); ++i) {
        QCPLayer* l = layer(i);
        shownLayers.emplace_back(l, l->visible());
        const bool keep = layers != TChartLayers::Series || l->name() == QStringLiteral("main") ||
                          l->name() == QStringLiteral("background");
        l->setVisible(keep);
    }
    if (layers == TChartLayers::AllButSeries)
        for (QCPAbstractPlottable* p : plottables_) p->setVisible(false);
    const QBrush background = mBackgroundBrush;
    if (layers == TChartLayers::Series) setBackground(Qt::NoBrush);
    // Recorded as a picture at the target's size, so that lines and texts
    // stay vectors on printers and in PDF and SVG files.
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        recorder.setMode(QCPPainter::pmVectorized);
        recorder.setMode(QCPPainter::pmNoCaching);
        toPainter(&recorder, target.width(), target.height());
    }
    // Laid out at the target's size until the next replot.
    const QRect area = axisRect()->rect().translated(target.topLeft());
    painter.drawPicture(target.topLeft(), picture);
    setBackground(background);
    for (const auto& [l, visible] : shownLayers) l->setVisible(visible);
    for (QCPAbstractPlottable* p : plottables_) p->setVisible(true);
    leftBar_ = left;
    rightBar_ = right;
    // Drawing at another size laid the plot out for it: back to the widget.
    replot();
    return area;
}

QRect TChartPlot::PlotArea() const { return axisRect()->rect(); }
double TChartPlot::PointAt(int x) const { return xAxis->pixelToCoord(x); }
double TChartPlot::LeftValueAt(int y) const { return yAxis->pixelToCoord(y); }
double TChartPlot::RightValueAt(int y) const { return yAxis2->pixelToCoord(y); }

std::vector<int> TChartPlot::PlottedCounts() const {
    std::vector<int> counts;
    for (const TSeriesPlottable* p : plottables_) counts.push_back(p->PlottedCount());
    return counts;
}

void TChartPlot::mousePressEvent(QMouseEvent* event) {
    QCustomPlot::mousePressEvent(event);
    emit Pressed(this, event->button(), event->position().toPoint());
}

void TChartPlot::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    emit Hovered(this, event->position().toPoint());
}

void TChartPlot::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse)
        event->accept();
    else
        event->ignore();
}

void TChartPlot::leaveEvent(QEvent* event) {
    QCustomPlot::leaveEvent(event);
    emit Left(this);
}

}  // namespace faldmark
