// TForm1's side of the charts: the chart frame moves onto the active chart
// tab and opens its group there, the chart bar's commands and the status
// bar's date fields drive it, and its read-outs fill the status bar.
#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

#include "airspace/airspace.h"
#include "charts/chartframe.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "commands/reportprinter.h"
#include "platform/commandline.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "platform/storedstatus.h"
#include "shell/dialogquestions.h"
#include "shell/main.h"
#include "shell/mainstatus.h"
#include "sites/site.h"

namespace faldmark {

// Hosts a single chart frame for every chart tab. The frame is built on its own home tab, moved
// into the active chart tab's layout when a group opens there, and sent back home with its chart
// set freed when hidden. The chart bar's actions reach the frame by object name, and the status
// bar's date fields and buttons move its range. The frame's signals write dates, read-outs and the
// axis buttons' state back. Navigation and printing act only while ChartVisible holds, and
// printing reuses the window's shared printer.
void TForm1::BuildChartFrame() {
    auto* home = new QGridLayout(tabChart1_);
    home->setContentsMargins(0, 0, 0, 0);
    chartFrm_ = new TChartFrm(tabChart1_);
    home->addWidget(chartFrm_, 0, 0);
}

// Each chart-bar action carries its command in its object name, and ChartCommand dispatches on
// that name. Renaming an action changes which branch runs, and a name no branch knows does
// nothing.
void TForm1::ConnectChartCommands() {
    for (QAction* a : actions_.ChartCommands) {
        a->setEnabled(true);
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { ChartCommand(name); });
    }
    for (QAction* a : {actions_.LAxisBtn, actions_.RAxisBtn})
        connect(a, &QAction::triggered, this, [this, a] {
            chartFrm_->SetCrossHairEnabled(false);
            chartFrm_->SelectAxis(a == actions_.RAxisBtn);
        });
    actions_.ChartEdit->setEnabled(true);
    connect(actions_.ChartEdit, &QAction::triggered, this, &TForm1::ChartEditClick);
    actions_.ChartSave->setEnabled(true);
    actions_.ChartRestore->setEnabled(true);
    connect(actions_.ChartSave, &QAction::triggered, this, &TForm1::ChartSaveClick);
    connect(actions_.ChartRestore, &QAction::triggered, this, &TForm1::ChartRestoreClick);

    // The frame reports first then end, but the status bar takes the end date before the start, as
    // in this file's other date calls.
    connect(chartFrm_, &TChartFrm::DatesShown, this,
            [this](TDateTime first, TDateTime end) { status_->SetStatus(TStatusFields::kUnchanged, TStatusFields::kUnchanged, end, first); });
    connect(chartFrm_, &TChartFrm::ReadOut, this, [this](const QString& date, const QString& left, const QString& right) {
        status_->SetStatus(TStatusFields::kUnchanged, left, -1, -1, -1, date, right);
    });
    connect(chartFrm_, &TChartFrm::AxisSelected, this, [this](bool right, bool rightEnabled) {
        (right ? actions_.RAxisBtn : actions_.LAxisBtn)->setChecked(true);
        actions_.RAxisBtn->setEnabled(rightEnabled);
    });
    connect(chartFrm_, &TChartFrm::EditMenuRequested, this,
            [this](const QPoint& at) { actions_.ChartEditMenu->popup(at); });

    // The date fields move the shown charts' range.
    connect(status_, &TStatusFields::StartDateChanged, this, [this](TDateTime d) {
        if (ChartVisible()) chartFrm_->SetStartDate(d);
    });
    connect(status_, &TStatusFields::EndDateChanged, this, [this](TDateTime d) {
        if (ChartVisible()) chartFrm_->SetEndDate(d);
    });
    connect(status_, &TStatusFields::StartClicked, this, [this] {
        chartFrm_->SetCrossHairEnabled(false);
        // The start button sets the start date to zero and the end button sets the end to Now(),
        // each only while a chart is visible. The cross-hair goes off either way.
        if (ChartVisible()) chartFrm_->SetStartDate(0);
    });
    connect(status_, &TStatusFields::EndClicked, this, [this] {
        chartFrm_->SetCrossHairEnabled(false);
        if (ChartVisible()) chartFrm_->SetEndDate(Now());
    });
}

void TForm1::ShowChartGroup(const QString& caption) {
    QWidget* page = pageControl2_->currentWidget();
    if (!page || !site_ || !CurrentAirspace()) return;
    // The frame is reparented only when it sits elsewhere, so reopening on the same tab leaves the
    // layout as it is.
    if (chartFrm_->parentWidget() != page) page->layout()->addWidget(chartFrm_);
    try {
        // OpenGroup is given the stored status, so the view end and span set by the grid and go-to
        // commands reach it. True means a chart set is open. A false result or an error falls
        // through to FreeChartSet, so a failed group leaves no set behind.
        if (chartFrm_->OpenGroup(*CurrentAirspace(), caption, storedStatus_.get())) {
            // Damaged definitions were passed over (and logged): say which,
            // unless the charts are printed unattended.
            const QStringList& problems = chartFrm_->ChartSet()->Problems;
            if (!problems.isEmpty() && !CommandLine().HasPrint()) ShowMessage(problems.join(u'\n'), MessageKind::Warning);
            return;
        }
        SetStatus(caption + QStringLiteral(": no chart to show"));
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), MessageKind::Warning);
    }
    chartFrm_->FreeChartSet();
}

void TForm1::HideChartFrame() {
    if (!chartFrm_) return;
    // The set is freed first, so ChartVisible turns false. The frame then returns to tabChart1_,
    // so deleting a chart page does not delete the frame with it.
    chartFrm_->FreeChartSet();
    if (chartFrm_->parentWidget() != tabChart1_) tabChart1_->layout()->addWidget(chartFrm_);
}

bool TForm1::ChartVisible() const { return chartFrm_ && chartFrm_->ChartSet() && chartFrm_->isVisible(); }

void TForm1::ChartCommand(const QString& name) {
    // No cross-hair left standing while other windows draw.
    chartFrm_->SetCrossHairEnabled(false);
    // The cross-hair goes off even when no chart shows; only the command itself needs a visible
    // chart set.
    if (!ChartVisible()) return;
    try {
        if (name == QStringLiteral("SlowBack") || name == QStringLiteral("SlowFwd")) {
            SetStatus(QStringLiteral("Scrolling..."), QString(), -1, -1, -1, QString(), QString());
            // Each branch serves two names and picks the direction from one of them: SlowFwd and
            // FastFwd shift by +1, XZoomOut passes true, YUp shifts by +1, and YZoomIn passes
            // true.
            chartFrm_->ShiftDays(name == QStringLiteral("SlowFwd") ? 1 : -1);
        } else if (name == QStringLiteral("FastBack") || name == QStringLiteral("FastFwd")) {
            chartFrm_->ShiftScreens(name == QStringLiteral("FastFwd") ? 1 : -1);
        } else if (name == QStringLiteral("XZoomIn") || name == QStringLiteral("XZoomOut")) {
            chartFrm_->ZoomDates(name == QStringLiteral("XZoomOut"));
        } else if (name == QStringLiteral("YUp") || name == QStringLiteral("YDown")) {
            chartFrm_->ShiftValues(name == QStringLiteral("YUp") ? 1 : -1);
        } else if (name == QStringLiteral("YZoomIn") || name == QStringLiteral("YZoomOut")) {
            chartFrm_->ZoomValues(name == QStringLiteral("YZoomIn"));
        } else if (name == QStringLiteral("ToSingle")) {
            chartFrm_->ToSingle();
        } else if (name == QStringLiteral("CopyChart")) {
            chartFrm_->CopyChart();
        } else if (name == QStringLiteral("PrintChart")) {
            PrintChart(false);
        }
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

void TForm1::PrintChart(bool automatic) {
    if (!ChartVisible()) return;
    QPrinter& printer = Printer();
    ApplyPrintMargins(printer, *settings_);
    bool chosen = false;
    // Unattended, an AutoPrinter ending in .pdf (any case, e.g. out.PDF) is taken as a file name;
    // any other value is looked up as a printer name. A name no printer has leaves chosen false,
    // and the dialog then asks.
    if (automatic && programSettings_.AutoPrinter.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        // Unattended printing without a printer: into that PDF file.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(programSettings_.AutoPrinter);
        chosen = true;
    } else if (automatic) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(programSettings_.AutoPrinter);
        if (!info.isNull()) {
            printer.setPrinterName(info.printerName());
            chosen = true;
        }
    }
    if (!chosen && !DialogQuestions().ChoosePrinter(this, printer)) return;
    chartFrm_->PrintTo(printer);
}

void TForm1::ChartEditClick() {
    // Without an open site, editing, saving and restoring do nothing, and their errors become
    // warnings.
    if (!site_) return;
    try {
        chartFrm_->EditChart();
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

void TForm1::ChartSaveClick() {
    // Saving also needs a plot selected in the frame.
    if (!site_ || !chartFrm_->SelectedPlot()) return;
    try {
        chartFrm_->SaveChart();
        // The site's folder for diagnostic files comes with a saved chart.
        EnsureFolder(site_->Folder + QStringLiteral("dbg"));
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

void TForm1::ChartRestoreClick() {
    if (!site_) return;
    try {
        chartFrm_->RestoreChart();
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

}  // namespace faldmark
