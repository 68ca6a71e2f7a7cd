// TChartFrm: the frame in the main window's chart tab that shows the open
// chart group: one TChartPlot per chart, stacked in a scroll area by height
// percentage (or the selected chart alone), and the commands that page and
// zoom the date range, shift and zoom the value axes, copy and print.  The
// chart set and its view (the core) hold the state; the frame lays out and
// redraws, and reports what the status bar shows through its signals.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "charts/chartplot.h"
#include "platform/datetime.h"

class QPainter;
class QPrinter;
class QScrollArea;

namespace faldmark {

class TAirspace;
class TChartPlot;
class TChartSet;
class TChartView;
class TStoredStatus;
struct TChartRange;

class TChartFrm : public QWidget {
    Q_OBJECT
public:
    explicit TChartFrm(QWidget* parent = nullptr);
    ~TChartFrm() override;

    // Opens the airspace's chart group over the stored range (the stored
    // status keeps every range change).  False, with nothing shown, when
    // the group does not open (unknown, or no series); the core's errors
    // pass through, also with nothing shown.
    bool OpenGroup(TAirspace& airspace, const QString& group, TStoredStatus* status);
    // The same over a given range, not stored (the command line's charts).
    bool OpenGroup(TAirspace& airspace, const QString& group, const TChartRange& range);
    // Lets the chart set go (the airspace page changes, the site closes).
    void FreeChartSet();

    TChartSet* ChartSet() const { return set_.get(); }
    TChartView* View() const { return view_.get(); }
    const QString& Group() const { return group_; }
    const std::vector<TChartPlot*>& Plots() const { return plots_; }
    TChartPlot* SelectedPlot() const;
    bool RightSelected() const { return rightSelected_; }
    bool CrossHairEnabled() const { return crossHair_; }
    static bool SingleChart() { return single_; }

    // The date range (each reports the dates shown through DatesShown).
    void ShiftDays(int days);
    void ShiftScreens(int screens);
    void ZoomDates(bool out);
    void SetStartDate(TDateTime t);
    void SetEndDate(TDateTime t);
    // The selected chart's value axes.
    void ShiftValues(int direction);
    void ZoomValues(bool in);
    // The axis buttons: the selected chart's left or right axis.
    void SelectAxis(bool right);
    // One chart, or all of them again.
    void ToSingle();
    void SetCrossHairEnabled(bool enabled);

    // The selected chart's stored parameters (Edit Chart..., Save Chart,
    // Restore Chart).  Each changes that chart alone: the others keep their
    // scales as shifted and zoomed; the charts are laid out again when its
    // height changed, and the status read-outs are cleared.
    // The edit dialog; false when cancelled.  Throws Error when the edited
    // parameters are refused (nothing is stored then).
    bool EditChart();
    // Keeps the chart's current scales in qkuser.ini.
    void SaveChart();
    // Back to site.ini's parameters: qkuser.ini's for the chart are deleted.
    void RestoreChart();

    // The visible charts, their headings and legends drawn into a painter's
    // rectangle as the printed page lays them out; or, with `onlyChart`,
    // that one of them.  Returns the plot area of each chart drawn.
    std::vector<QRect> Render(QPainter& painter, const QRect& page, TChartLayers layers = TChartLayers::All,
                              int onlyChart = -1) const;
    // The composed bitmap of the visible charts on the clipboard, and the
    // same drawing as SVG beside it.
    void CopyChart() const;
    // Prints onto a set-up printer (or PDF writer); false without charts.
    bool PrintTo(QPrinter& printer) const;
    // The printed heading: caption and first and last day shown.
    QString Heading() const;

signals:
    // The first day shown and the day after the last.
    void DatesShown(TDateTime first, TDateTime end);
    // The status read-outs under the mouse (all empty off the plot area).
    void ReadOut(const QString& date, const QString& leftValue, const QString& rightValue);
    // The selected chart's axis selection, for the axis buttons.
    void AxisSelected(bool rightSelected, bool rightEnabled);
    // A right click on a chart: the chart-edit menu at that screen point.
    void EditMenuRequested(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Show(std::unique_ptr<TChartSet> set, const QString& group, TStoredStatus* status);
    void BuildPlots();
    void LayOut();
    // Redraws every chart after a range change (refilling after a reload).
    void ShowRange(bool changed);
    void Select(TChartPlot* plot, bool leftSide);
    void PlotPressed(TChartPlot* plot, Qt::MouseButton button, const QPoint& at);
    void PlotHovered(TChartPlot* plot, const QPoint& at);
    void PlotLeft(TChartPlot* plot);
    void ParamsChanged(TChartPlot* plot, bool heightChanged);
    std::vector<TChartPlot*> Shown() const;

    QScrollArea* scroll_ = nullptr;
    QWidget* box_ = nullptr;
    std::unique_ptr<TChartSet> set_;
    std::unique_ptr<TChartView> view_;
    std::vector<TChartPlot*> plots_;
    QString group_;
    int selected_ = 0;
    bool rightSelected_ = false;
    bool crossHair_ = false;
    QSize laidOut_{-1, -1};
    // One per program: only the selected chart shows.
    static bool single_;
};

}  // namespace faldmark
