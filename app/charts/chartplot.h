// TChartPlot: the widget of one chart of a chart set, a QCustomPlot with the
// chart's series on its left and right value axes and the shared date axis
// below.  Above the plot it draws the chart's title and legend, over it the
// direction glyphs of series marked for them, the selection bars when the
// chart is the selected one, and, on a layer of its own that is repainted
// alone, the cross-hair.  What it shows comes from the chart's model and
// the view; it keeps no state of the chart set.
#pragma once

#include <qcustomplot.h>

#include <vector>

namespace faldmark {

class TChartModel;
class TChartView;

// What of a chart to draw: all of it, all but its series (the frame, axes,
// grid, title, legend and glyphs), or its series alone.
enum class TChartLayers { All, AllButSeries, Series };
class TChartDecor;
class TCrossHairLayer;
class TPointTicker;

class TChartPlot : public QCustomPlot {
    Q_OBJECT
public:
    TChartPlot(TChartModel& model, const TChartView& view, QWidget* parent);
    ~TChartPlot() override;

    TChartModel& Model() const { return model_; }

    // Puts the series' points into the plot (after each fill of the set).
    void LoadPoints();
    // The axis titles and value ranges as the model holds them now (after
    // its parameters were edited, saved or restored); then redraws.
    void ShowParams();
    // The date axis over these point indexes and the value axes from the
    // model, with the date label step for the plot's width; then redraws.
    void ShowRange(double dateMin, double dateMax);
    void ShowValueRanges();

    // The layout's parts: the date axis's labels, the room above the plot,
    // and the width of each value axis (-1: as its labels need).
    void SetDateLabels(bool shown);
    void SetTopMargin(int pixels);
    void SetSideMargins(int left, int right);
    // The widths the value axes take with their labels as drawn last.
    int LeftMarginNeeded() const;
    int RightMarginNeeded() const;

    // The selection bars: none, or the left and/or the right one.
    void SetSelectionBars(bool left, bool right);
    bool LeftBar() const { return leftBar_; }
    bool RightBar() const { return rightBar_; }

    // The cross-hair at a position inside the plot area, or none (a null
    // point); only its layer is repainted.
    void MoveCrossHair(const QPoint& at);
    QPoint CrossHair() const;
    // The date label over the plot's top left corner (empty: none); it is
    // drawn with the cross-hair, on its layer.
    void SetDateLabel(const QString& text);
    QString DateLabel() const;

    // Draws the chart as vectors into `target` of the painter, laid out at
    // the target's size: no selection bars, cross-hair or date label.
    // Returns the plot area so laid out, in the painter's coordinates.
    QRect RenderInto(QPainter& painter, const QRect& target, TChartLayers layers = TChartLayers::All);

    // The plot area in widget pixels.
    QRect PlotArea() const;
    // The point index and the values of both axes at a widget position.
    double PointAt(int x) const;
    double LeftValueAt(int y) const;
    double RightValueAt(int y) const;

    // How many points each series put into the plot, in series order.
    std::vector<int> PlottedCounts() const;

signals:
    void Pressed(TChartPlot* plot, Qt::MouseButton button, const QPoint& at);
    void Hovered(TChartPlot* plot, const QPoint& at);
    void Left(TChartPlot* plot);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TChartDecor;
    TChartModel& model_;
    const TChartView& view_;
    QSharedPointer<TPointTicker> ticker_;
    std::vector<QCPAbstractPlottable*> plottables_;  // one per series, in order
    TChartDecor* decor_ = nullptr;
    TCrossHairLayer* crossHair_ = nullptr;
    bool leftBar_ = false, rightBar_ = false;
};

}  // namespace faldmark
