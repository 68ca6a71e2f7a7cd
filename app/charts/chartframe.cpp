/*
 * Shows one chart group as a stack of TChartPlot widgets in a white box inside a scroll area
 * without bars, and turns commands and mouse events into changes to them. OpenGroup builds a
 * TChartSet; Show wraps it in a TChartView, makes one plot per chart, selects the first and lays
 * them out, stacked by height percents or only the selected one when the static single_ flag is
 * set. Date commands go through the view and then ShowRange, value commands through the selected
 * plot's model, and Render draws the shown plots for copying, exporting and printing.
 */
#include "charts/chartframe.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "charts/axisselection.h"
#include "charts/chartexport.h"
#include "charts/chartgroup.h"
#include "charts/chartedit.h"
#include "charts/chartlayout.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "charts/readouts.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "sites/site.h"

namespace faldmark {

// Static, so single-chart mode is shared by every frame and kept when another group is opened.
bool TChartFrm::single_ = false;

namespace {

// Room for the printed heading above the charts, and between charts for
// their titles and legends, as shares of the page height.
constexpr double kHeadingShare = 0.06;

std::vector<int> HeightPercents(const std::vector<TChartPlot*>& plots) {
    std::vector<int> percents;
    for (const TChartPlot* p : plots) percents.push_back(p->Model().Params.HeightPercent);
    return percents;
}

}  // namespace

// The box resizes with the scroll area, which resizeEvent keeps over the whole frame, so LayOut
// places the plots by the frame's own width and height.
TChartFrm::TChartFrm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartFrm"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    box_ = new QWidget;
    box_->setAutoFillBackground(true);
    QPalette white = box_->palette();
    white.setColor(QPalette::Window, Qt::white);
    box_->setPalette(white);
    scroll_->setWidget(box_);
}

// FreeChartSet deletes the plots before the view and set they were built on.
TChartFrm::~TChartFrm() { FreeChartSet(); }

// A null status opens nothing, but the previous set is already freed, so the frame is left empty.
bool TChartFrm::OpenGroup(TAirspace& airspace, const QString& group, TStoredStatus* status) {
    FreeChartSet();
    if (!status) return false;
    return Show(OpenChartGroup(airspace, group, *status), group, status);
}

bool TChartFrm::OpenGroup(TAirspace& airspace, const QString& group, const TChartRange& range) {
    FreeChartSet();
    return Show(OpenChartGroup(airspace, group, range, false), group, nullptr);
}

// A null set, a group with nothing to show, leaves the frame empty and returns false. The steps
// run in order: plots need the view, selection needs the plots, and layout needs the selection in
// single mode.
bool TChartFrm::Show(std::unique_ptr<TChartSet> set, const QString& group, TStoredStatus* status) {
    set_ = std::move(set);
    if (!set_) return false;
    group_ = group;
    view_ = std::make_unique<TChartView>(*set_, status, Formats());
    view_->ShowDates = [this](TDateTime first, TDateTime end) { emit DatesShown(first, end); };
    BuildPlots();
    selected_ = 0;
    Select(plots_.empty() ? nullptr : plots_.front(), true);
    laidOut_ = QSize(-1, -1);
    LayOut();
    ShowRange(false);
    // The end sent is AxisEnd itself, while Heading treats AxisEnd - 1 as the last shown point.
    emit DatesShown(WholeDays(view_->DateOfPoint(view_->AxisMin)), WholeDays(view_->DateOfPoint(view_->AxisEnd)));
    return true;
}

// The plots are deleted here although box_ is their parent, and before the view and set they refer
// to; the cross-hair starts off for the next group.
void TChartFrm::FreeChartSet() {
    for (TChartPlot* p : plots_) delete p;
    plots_.clear();
    view_.reset();
    set_.reset();
    group_.clear();
    crossHair_ = false;
}

// Null when selected_ is out of range, as it is for every index while no plots exist.
TChartPlot* TChartFrm::SelectedPlot() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(plots_.size())) return nullptr;
    return plots_[static_cast<size_t>(selected_)];
}

void TChartFrm::BuildPlots() {
    for (const auto& chart : set_->Charts) {
        auto* plot = new TChartPlot(*chart, *view_, box_);
        plot->setObjectName(chart->Place.Chart);
        connect(plot, &TChartPlot::Pressed, this, &TChartFrm::PlotPressed);
        connect(plot, &TChartPlot::Hovered, this, &TChartFrm::PlotHovered);
        connect(plot, &TChartPlot::Left, this, &TChartFrm::PlotLeft);
        plots_.push_back(plot);
    }
}

// The scroll area is resized every time; the layout is skipped when the size matches the last one
// laid out, and ranges are reshown only with a set open.
void TChartFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    if (size() == laidOut_) return;
    LayOut();
    if (set_) ShowRange(false);
}

void TChartFrm::LayOut() {
    if (plots_.empty()) return;
    // The scroll box fills the frame without scroll bars or border; its
    // viewport follows only once shown, the frame's size at once.
    const int w = width();
    const int h = height();
    for (TChartPlot* p : plots_) p->hide();
    // Single mode shows only the selected plot, full width with date labels, at the height
    // SingleChart gives for the frame.
    if (single_) {
        TChartPlot* p = SelectedPlot();
        const TChartSlot slot = faldmark::SingleChart(h);
        p->SetDateLabels(true);
        p->SetTopMargin(slot.TopMargin);
        p->SetSideMargins(-1, -1);
        p->setGeometry(0, 0, w, slot.Height);
        p->show();
    } else {
        // Two passes: each plot is measured with its range shown, then all get the widest margins;
        // for example left needs of 40 and 55 pixels give both charts 55, so their plot areas
        // start at one x.
        const std::vector<TChartSlot> stack = StackCharts(HeightPercents(plots_), h);
        // The value axes as wide as the widest of any chart, so that the
        // plot areas line up under each other.
        int left = 0, right = 0;
        for (size_t i = 0; i < plots_.size(); ++i) {
            TChartPlot* p = plots_[i];
            p->SetDateLabels(stack[i].DateLabels);
            p->SetTopMargin(stack[i].TopMargin);
            p->SetSideMargins(-1, -1);
            p->setGeometry(0, stack[i].Top, w, stack[i].Height);
            // Measured with the axes' ranges shown: their labels set the widths.
            p->ShowRange(set_->DateAxisMin, set_->DateAxisMax);
            left = std::max(left, p->LeftMarginNeeded());
            right = std::max(right, p->RightMarginNeeded());
        }
        for (TChartPlot* p : plots_) {
            p->SetSideMargins(left, right);
            p->show();
        }
    }
    laidOut_ = size();
}

// Points are reloaded only when a command changed the range and the view reports Reloaded; every
// call then rescales each plot to the set's date axis.
void TChartFrm::ShowRange(bool changed) {
    if (!set_) return;
    if (changed && view_->Reloaded)
        for (TChartPlot* p : plots_) p->LoadPoints();
    for (TChartPlot* p : plots_) p->ShowRange(set_->DateAxisMin, set_->DateAxisMax);
}

// ---------------------------------------------------------------------------
// Commands

void TChartFrm::ShiftDays(int days) {
    // Each view command returns whether the range changed, and ShowRange reloads points only then.
    if (view_) ShowRange(view_->ShiftDays(days));
}
void TChartFrm::ShiftScreens(int screens) {
    if (view_) ShowRange(view_->ShiftScreens(screens));
}
void TChartFrm::ZoomDates(bool out) {
    if (view_) ShowRange(view_->ZoomDates(out));
}
void TChartFrm::SetStartDate(TDateTime t) {
    if (view_) ShowRange(view_->SetStartDate(t));
}
void TChartFrm::SetEndDate(TDateTime t) {
    if (view_) ShowRange(view_->SetEndDate(t));
}

// rightSelected_, set by the last selection, picks the axis the value commands move.
void TChartFrm::ShiftValues(int direction) {
    TChartPlot* p = SelectedPlot();
    if (!p) return;
    p->Model().ShiftValues(rightSelected_, direction);
    p->ShowValueRanges();
    p->replot();
}

void TChartFrm::ZoomValues(bool in) {
    TChartPlot* p = SelectedPlot();
    if (!p) return;
    p->Model().ZoomValues(rightSelected_, in);
    p->ShowValueRanges();
    p->replot();
}

// Asking for the right axis of a chart without right series selects the left with both bars;
// unlike Select, no AxisSelected is emitted and other plots keep their bars.
void TChartFrm::SelectAxis(bool right) {
    TChartPlot* p = SelectedPlot();
    if (!p) return;
    const TAxisSelection s = faldmark::SelectAxis(p->Model().HasRightSeries, !right);
    rightSelected_ = s.RightSelected;
    p->SetSelectionBars(s.LeftBar, s.RightBar);
}

// Flipping the static flag changes the mode for every frame, each at its next LayOut.
void TChartFrm::ToSingle() {
    if (plots_.empty()) return;
    single_ = !single_;
    LayOut();
    ShowRange(false);
    // Back to all charts acts as a left click at the selected chart's top
    // left corner: its left axis, and the cross-hair toggled.
    if (!single_) PlotPressed(SelectedPlot(), Qt::LeftButton, QPoint(0, 0));
}

// True only for an accepted dialog; ApplyEdit's result is passed on as whether the height changed,
// which decides a new layout.
bool TChartFrm::EditChart() {
    TChartPlot* p = SelectedPlot();
    if (!p) return false;
    TChartModel& model = p->Model();
    TChartEditDlg dialog(model.EditFields(), model.HasRightSeries, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    const TSite& site = set_->Airspace().Site();
    ParamsChanged(p, model.ApplyEdit(dialog.Fields(), *site.SiteIni, *site.UserIni));
    return true;
}

void TChartFrm::SaveChart() {
    TChartPlot* p = SelectedPlot();
    if (!p) return;
    const TSite& site = set_->Airspace().Site();
    p->Model().SaveParams(*site.SiteIni, *site.UserIni);
    ParamsChanged(p, false);
}

// The height is compared across the reload, so the stack is laid out again only when restoring
// changed it.
void TChartFrm::RestoreChart() {
    TChartPlot* p = SelectedPlot();
    if (!p) return;
    TChartModel& model = p->Model();
    const int height = model.Params.HeightPercent;
    const TSite& site = set_->Airspace().Site();
    model.LoadParams(*site.SiteIni, *site.UserIni, true);
    ParamsChanged(p, model.Params.HeightPercent != height);
}

void TChartFrm::ParamsChanged(TChartPlot* plot, bool heightChanged) {
    plot->ShowParams();
    if (heightChanged) {
        laidOut_ = QSize(-1, -1);
        LayOut();
        ShowRange(false);
    }
    // What the read-outs said was read off the scales as they were.
    for (TChartPlot* p : plots_) {
        p->MoveCrossHair(QPoint());
        p->SetDateLabel(QString());
    }
    emit ReadOut(QString(), QString(), QString());
}

// Turning it off clears every plot's cross-hair; turning it on draws none until the next press or
// hover.
void TChartFrm::SetCrossHairEnabled(bool enabled) {
    crossHair_ = enabled;
    if (!enabled)
        for (TChartPlot* p : plots_) p->MoveCrossHair(QPoint());
}

// ---------------------------------------------------------------------------
// The mouse

void TChartFrm::Select(TChartPlot* plot, bool leftSide) {
    // Every other plot loses its bars; AxisSelected tells which axis is chosen and whether the
    // right-axis button applies.
    if (!plot) return;
    for (size_t i = 0; i < plots_.size(); ++i) {
        if (plots_[i] == plot)
            selected_ = static_cast<int>(i);
        else
            plots_[i]->SetSelectionBars(false, false);
    }
    const TAxisSelection s = faldmark::SelectAxis(plot->Model().HasRightSeries, leftSide);
    rightSelected_ = s.RightSelected;
    plot->SetSelectionBars(s.LeftBar, s.RightBar);
    emit AxisSelected(s.RightSelected, s.RightButtonEnabled);
}

// A right press turns the cross-hair off before asking for the edit menu; a left press toggles it.
// The halves split at width / 2: on a 600-pixel plot x 299 picks the left axis, x 300 the right.
void TChartFrm::PlotPressed(TChartPlot* plot, Qt::MouseButton button, const QPoint& at) {
    if (!plot) return;
    if (button == Qt::RightButton) SetCrossHairEnabled(false);
    Select(plot, at.x() < plot->width() / 2);
    if (button == Qt::LeftButton) {
        SetCrossHairEnabled(!crossHair_);
        if (crossHair_) plot->MoveCrossHair(at);
    } else if (button == Qt::RightButton) {
        emit EditMenuRequested(plot->mapToGlobal(at));
    }
}

void TChartFrm::PlotHovered(TChartPlot* plot, const QPoint& at) {
    if (!set_ || !plot->PlotArea().contains(at)) {
        PlotLeft(plot);
        return;
    }
    const TChartModel& model = plot->Model();
    const TFormatSettings& fs = Formats();
    const QString left =
        model.HasLeftSeries ? ValueReadout(plot->LeftValueAt(at.y()), model.Params.LeftUnits, fs) + QStringLiteral("   ")
                            : QString();
    const QString right =
        model.HasRightSeries ? ValueReadout(plot->RightValueAt(at.y()), model.Params.RightUnits, fs) : QString();
    QString date, label;
    // PointAt is negative off the dates and may be fractional, so it is truncated to a point; the
    // status text may take the batch form, the plot's own label never does.
    const double point = plot->PointAt(at.x());
    if (point >= 0) {
        const TDateTime t = view_->DateOfPoint(std::trunc(point));
        date = StatusDateText(t, set_->Batch, set_->StartDate, fs);
        label = StatusDateText(t, false, set_->StartDate, fs);
    }
    emit ReadOut(date, left, right);
    // Only the hovered plot keeps a date label, and a cross-hair only while it is enabled.
    for (TChartPlot* p : plots_)
        if (p != plot) {
            p->MoveCrossHair(QPoint());
            p->SetDateLabel(QString());
        }
    plot->SetDateLabel(label);
    plot->MoveCrossHair(crossHair_ ? at : QPoint());
}

void TChartFrm::PlotLeft(TChartPlot* plot) {
    plot->MoveCrossHair(QPoint());
    plot->SetDateLabel(QString());
    emit ReadOut(QString(), QString(), QString());
}

// ---------------------------------------------------------------------------
// Copy and print

QString TChartFrm::Heading() const {
    // Empty with no group open; the dates span the first to the last shown point.
    if (!set_ || !view_) return QString();
    return ChartHeading(set_->Caption, view_->DateOfPoint(view_->AxisMin), view_->DateOfPoint(view_->AxisEnd - 1),
                        Formats());
}

std::vector<TChartPlot*> TChartFrm::Shown() const {
    std::vector<TChartPlot*> shown;
    for (TChartPlot* p : plots_)
        if (!single_ || p == SelectedPlot()) shown.push_back(p);
    return shown;
}

// The heading takes kHeadingShare of the page, 60 of 1000 pixels, leaving 940 for the charts. The
// Series layer skips the heading, and onlyChart draws one chart still in its slot of the full
// stack, so its area matches the other layers.
std::vector<QRect> TChartFrm::Render(QPainter& painter, const QRect& page, TChartLayers layers, int onlyChart) const {
    const std::vector<TChartPlot*> shown = Shown();
    std::vector<QRect> areas;
    if (shown.empty()) return areas;
    const int headingHeight = static_cast<int>(page.height() * kHeadingShare);
    if (layers != TChartLayers::Series) {
        QFont heading = painter.font();
        heading.setPointSize(12);
        heading.setBold(true);
        heading.setUnderline(true);
        painter.save();
        painter.setFont(heading);
        painter.setPen(Qt::black);
        painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         Heading());
        painter.restore();
    }

    const std::vector<TChartSlot> stack =
        shown.size() == 1 ? std::vector<TChartSlot>{faldmark::SingleChart(page.height() - headingHeight)}
                          : StackCharts(HeightPercents(shown), page.height() - headingHeight);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (onlyChart >= 0 && static_cast<size_t>(onlyChart) != i) continue;
        areas.push_back(shown[i]->RenderInto(
            painter, QRect(page.left(), page.top() + headingHeight + stack[i].Top, page.width(), stack[i].Height),
            layers));
    }
    return areas;
}

// Drawn at the frame's size but at least 200 by 150; the clipboard takes ownership of the mime
// data.
void TChartFrm::CopyChart() const {
    if (plots_.empty()) return;
    const QSize size = this->size().expandedTo(QSize(200, 150));
    auto* data = new QMimeData;
    data->setImageData(ChartImage(*this, size));
    data->setData(QStringLiteral("image/svg+xml"), ChartSvg(*this, size));
    QGuiApplication::clipboard()->setMimeData(data);
}

// False with no plots or when painting cannot begin on the printer; the printer's viewport is the
// page.
bool TChartFrm::PrintTo(QPrinter& printer) const {
    if (plots_.empty()) return false;
    printer.setDocName(QStringLiteral("Faldmark Chart"));
    // The charts go onto the page as vectors laid out in the screen's
    // pixels, so that their fonts have the size they have on the screen.
    printer.setResolution(kChartDpi);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    Render(painter, painter.viewport());
    painter.end();
    return true;
}

}  // namespace faldmark
