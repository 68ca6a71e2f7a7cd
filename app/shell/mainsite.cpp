// The main window's open site: opening and closing it from the site
// selector, the site tab with the overview, the airspace tabs with the
// report and chart tabs, and moving between them by name (the command line
// and the go-to command).
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "expr/evalstate.h"
#include "platform/commandline.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/storedstatus.h"
#include "shell/gotocommand.h"
#include "shell/main.h"
#include "shell/mainstatus.h"
#include "shell/overviewgrid.h"
#include "shell/prefsdlg.h"
#include "shell/reportgrid.h"

namespace faldmark {

namespace {

// PageControl2: the report, the chart frame's hidden home, then the chart
// groups.
constexpr int kReportTab = 0;
// Index 0 is the report and index 1 is the frame's home tabChart1_; chart groups start at 2. Every
// clearing loop removes index 2 until two tabs remain.
constexpr int kFirstChartTab = 2;
// The help on locating the main logging directory.
constexpr int kLocateLogDirHelp = 13;

// Rounds a span in days to the nearest whole day, halves away from zero: 6.96 and 6.5 give 7, and
// 6.4 gives 6.
int RoundDays(TDateTime span) { return static_cast<int>(std::lround(span)); }

}  // namespace

TAirspace* TForm1::CurrentAirspace() const { return evalState_ ? TAirspace::Current(*evalState_) : nullptr; }

// Index i is the tab of site_->Airspaces[i], since AddSiteTabs appends them in that order.
// Out-of-range indexes give nullptr.
QWidget* TForm1::AirspaceTab(int index) const {
    return index >= 0 && index < static_cast<int>(airspaceTabs_.size()) ? airspaceTabs_[static_cast<size_t>(index)]
                                                                         : nullptr;
}

// Gives -1 for the site tab or any page that is not an airspace tab.
int TForm1::AirspaceIndexOfTab(const QWidget* page) const {
    for (size_t i = 0; i < airspaceTabs_.size(); ++i)
        if (airspaceTabs_[i] == page) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Opening and closing

void TForm1::SitesComboChange() {
    // Without the shared templates no TSite is built. The selector is cleared, so the same site
    // fires a change again once the folder is set.
    QComboBox* combo = actions_.SitesCombo;
    if (!templates_) {
        // Opening a site needs the shared templates of the main logging
        // directory: the folder is chosen on the preferences' first page.
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("Please locate the Main Logging Directory in the following dialog. "),
                        QMessageBox::Ok | QMessageBox::Help, this);
        if (box.exec() == QMessageBox::Help) emit HelpRequested(kLocateLogDirHelp);
        DeselectSite();
        ShowPreferences(TPrefsDlg::General);
        return;
    }
    // Page changes stay suppressed while the old site goes and the new tabs are built, so
    // PageControl1Change never sees half-built tabs.
    suppressPageChange_ = true;
    pageControl1_->hide();
    const QString text = combo->currentText();
    if (text.isEmpty()) return;  // quiet until the next site is chosen

    SetStatus(text);
    // FreeSite restores the flag it found, so the suppression set above survives it.
    FreeSite();
    const int index = combo->currentIndex();
    if (index < 0 || index >= static_cast<int>(sites_.size())) return;
    TRegSite& reg = *sites_[static_cast<size_t>(index)];
    const QString name = reg.DisplayName();

    // A site with neither a problem text nor a server index is deselected without any message.
    if (!reg.SiteFilesPresent) {
        if (!reg.SiteFilesProblem.isEmpty()) {
            // A site.ini is there: a download could replace it, so none is
            // advised; the user is told what is wrong instead.
            ShowMessage(QStringLiteral("Unable to open ") + name + QStringLiteral(": ") + reg.SiteFilesProblem,
                        MessageKind::Information);
        } else if (reg.ServerIndex >= 0) {
            ShowMessage(QStringLiteral("Unable to open ") + name +
                            QStringLiteral(" due to missing site files. Choose Data Download to retrieve ") +
                            QStringLiteral("the latest site files and data from the Vostrel server"),
                        MessageKind::Information);
        }
        DeselectSite();
        suppressPageChange_ = false;
        return;
    }

    try {
        // A construction error shows only in the status bar; site_ stays empty and the
        // missing-files message below follows.
        site_ = std::make_unique<TSite>(reg.Folder, *evalState_, templates_.get());
    } catch (const Error& e) {
        SetStatus(e.Message());
        site_.reset();
    }
    if (site_) {
        try {
            // A log spanning less than one day, e.g. from 100.2 to 100.9, is dropped like a site
            // without files.
            if (site_->LogMgr->EndTime() - site_->LogMgr->StartTime() < 1) site_.reset();
        } catch (...) {
            // A site none of whose sources opened: the message is shown by
            // the default error box, and no half-open site stays behind.
            site_.reset();
            DeselectSite();
            suppressPageChange_ = false;
            throw;
        }
    }
    if (site_) {
        site_->CreateAirspaces();
        storedStatus_->SiteName = text;
        AddSiteTabs();
    } else {
        ShowMessage(QStringLiteral("Unable to open ") + name + QStringLiteral(" due to missing site files"),
                    MessageKind::Information);
        DeselectSite();
    }
    suppressPageChange_ = false;
    if (!site_) return;

    // The period tab first, so that the overview is filled for the tab
    // that shows.
    if (storedStatus_->OverviewDays >= 0 && storedStatus_->OverviewDays < tabOverview_->count()) {
        QSignalBlocker quiet(tabOverview_);
        tabOverview_->setCurrentIndex(storedStatus_->OverviewDays);
    }
    ShowOverview();
    grOverview_->SelectCell(1, 1);
    // Restores the site tab, the stored airspace, or else the first airspace (an empty name
    // matches any). With no airspace tabs at all, PageControl1Change is called directly.
    if (storedStatus_->ShowOverview) {
        pageControl1_->setCurrentWidget(tabSite_);
    } else if (!SelectAirspaceTabByName(storedStatus_->Airspace) && !SelectAirspaceTabByName(QString())) {
        PageControl1Change(pageControl1_);
    }
}

void TForm1::DeselectSite() {
    // With signals blocked, index -1 does not run SitesComboChange again.
    QSignalBlocker quiet(actions_.SitesCombo);
    actions_.SitesCombo->setCurrentIndex(-1);
}

void TForm1::AddSiteTabs() {
    // Signals stay blocked so that adding tabs does not run PageControl1Change for each one.
    QSignalBlocker quiet(pageControl1_);
    pageControl1_->setTabText(pageControl1_->indexOf(tabSite_), site_->Caption());
    for (const auto& airspace : site_->Airspaces) {
        // Each page gets an empty zero-margin grid so that SelectAirspaceTab can move
        // pageControl2_ into it.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabAirspace"));
        auto* layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pageControl1_->addTab(page, airspace->Name);
        airspaceTabs_.push_back(page);
    }
    pageControl1_->setCurrentWidget(tabSite_);
    pageControl1_->show();
}

void TForm1::FreeSite() {
    // The caller's suppression flag is put back at the end.
    const bool wasSuppressed = suppressPageChange_;
    suppressPageChange_ = true;
    if (evalState_) evalState_->CurrentAirspace = nullptr;
    // The widgets let go of the airspaces before they go.
    grid_->ShowReport(nullptr);
    grOverview_->Clear();
    // The frame and pageControl2_ go back to their home tabs before the pages holding them are
    // deleted. Deleting a page deletes its child widgets.
    HideChartFrame();
    selectedBatch_ = -1;
    pageControl2_->hide();
    tabAS1_->layout()->addWidget(pageControl2_);
    {
        QSignalBlocker quiet(pageControl2_);
        // removeTab does not delete the page, hence the delete. The report and home tabs stay.
        while (pageControl2_->count() > kFirstChartTab) {
            QWidget* page = pageControl2_->widget(kFirstChartTab);
            pageControl2_->removeTab(kFirstChartTab);
            delete page;
        }
        pageControl2_->setCurrentIndex(kReportTab);
    }
    {
        QSignalBlocker quiet(pageControl1_);
        for (QWidget* page : airspaceTabs_) {
            pageControl1_->removeTab(pageControl1_->indexOf(page));
            delete page;
        }
        airspaceTabs_.clear();
        pageControl1_->setTabText(pageControl1_->indexOf(tabSite_), QString());
        pageControl1_->setCurrentWidget(tabSite_);
    }
    if (overview_) overview_->Columns.clear();
    // site_ goes last, once every widget and the overview have dropped its airspaces.
    site_.reset();
    pageControl1_->hide();
    if (status_) status_->SetStatus(QString());
    suppressPageChange_ = wasSuppressed;
}

// ---------------------------------------------------------------------------
// Page changes

void TForm1::PageControl1Change(QObject* sender) {
    // Programmatic selections pass a null sender: the page is still set up, but the stored
    // airspace name changes only for the user's own tab changes.
    if (suppressPageChange_ || !storedStatus_) return;
    storedStatus_->ShowOverview = pageControl1_->currentWidget() == tabSite_;
    if (site_) {
        SelectAirspaceTab();
        FitReportGrid();
        if (CurrentAirspace()) {
            // A stored wish for the report wins. Otherwise the most recent defined chart opens,
            // then the first chart tab, then the report.
            if (storedStatus_->ShowReport)
                SelectReportTab();
            else if (!SelectChartTabByName(QString()) && !SelectFirstChartTab())
                SelectReportTab();
        }
    }
    if (sender && pageControl1_->currentWidget() != tabSite_)
        storedStatus_->Airspace = pageControl1_->tabText(pageControl1_->currentIndex());
}

void TForm1::SelectAirspaceTab() {
    QWidget* page = pageControl1_->currentWidget();
    if (!page) return;
    HideChartFrame();
    pageControl2_->hide();
    const int index = AirspaceIndexOfTab(page);
    // On the site tab no airspace is current, and the grid and status are emptied.
    if (index < 0) {
        evalState_->CurrentAirspace = nullptr;
        grid_->ShowReport(nullptr);
        SetStatus(QString());
        return;
    }
    // The single pageControl2_ moves onto the chosen airspace's page.
    page->layout()->addWidget(pageControl2_);
    TAirspace& airspace = *site_->Airspaces[static_cast<size_t>(index)];
    airspace.MakeCurrent();
    PresentReport(airspace);
    pageControl2_->show();
}

void TForm1::PresentReport(TAirspace& airspace) {
    airspace.PresentReport();
    grid_->ShowReport(&airspace);
    BuildChartTabs(airspace);
    const int row = grid_->SelectedRow();
    // Grid row r shows Views[r-1], so a selected row 2 puts Views[1]'s dates in the status bar.
    if (row >= 1 && row <= static_cast<int>(airspace.Views.size())) {
        const TView& view = airspace.Views[static_cast<size_t>(row - 1)];
        SetStatus(QStringLiteral("-"), QStringLiteral("-"), view.End, view.Start);
    }
}

void TForm1::BuildChartTabs(const TAirspace& airspace) {
    // The frame may sit on a chart page deleted below, so it goes home first.
    HideChartFrame();
    QSignalBlocker quiet(pageControl2_);
    // The report is made current before the chart pages go, and blocked signals keep
    // PageControl2Change from running.
    pageControl2_->setCurrentIndex(kReportTab);
    while (pageControl2_->count() > kFirstChartTab) {
        QWidget* page = pageControl2_->widget(kFirstChartTab);
        pageControl2_->removeTab(kFirstChartTab);
        delete page;
    }
    // Each tab is captioned with its group's name, and the lookups find groups by that caption.
    for (const QString& group : airspace.ChartGroups) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabChart"));
        // The chart frame moves onto the tab when it becomes active.
        auto* layout = new QGridLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pageControl2_->addTab(page, group);
    }
}

bool TForm1::ChartDefined(const QString& caption) const {
    const TAirspace* airspace = CurrentAirspace();
    return airspace && airspace->ChartGroups.contains(caption);
}

int TForm1::ChartTabIndex(const QString& caption) const {
    // The search starts at kFirstChartTab, so the report and home tabs never match. With duplicate
    // captions the first tab wins.
    for (int i = kFirstChartTab; i < pageControl2_->count(); ++i)
        if (pageControl2_->tabText(i) == caption) return i;
    return -1;
}

void TForm1::PageControl2Change(QObject* sender) {
    if (suppressPageChange_ || !storedStatus_) return;
    const int index = pageControl2_->currentIndex();
    // A defined group opens. A user's choice also moves its caption to the front of ChartList ({A,
    // B} becomes {B, A} when B is picked) and clears ShowReport.
    if (index >= kFirstChartTab) {
        const QString caption = pageControl2_->tabText(index);
        if (ChartDefined(caption)) {
            ShowChartGroup(caption);
            if (sender) {
                storedStatus_->ChartList.removeAll(caption);
                storedStatus_->ChartList.prepend(caption);
                storedStatus_->ShowReport = false;
            }
        } else if (!sender) {
            ShowMessage(QStringLiteral("Selected chart is undefined for this airspace."), MessageKind::Information);
        } else if (!SelectChartTabByName(QString())) {
            SelectFirstChartTab();
        }
    } else {
        // For the report or home tab the frame goes home, and only a user's move to the report
        // sets ShowReport.
        HideChartFrame();
        if (index == kReportTab && sender) storedStatus_->ShowReport = true;
    }
}

// ---------------------------------------------------------------------------
// Selection by name

bool TForm1::SelectSiteByName(const QString& name) {
    if (name.isEmpty()) return false;
    QComboBox* combo = actions_.SitesCombo;
    for (int i = 0; i < combo->count(); ++i) {
        // Site names match regardless of case. An already open site is not reopened, yet the
        // result is true.
        if (combo->itemText(i).compare(name, Qt::CaseInsensitive) != 0) continue;
        if (combo->currentIndex() != i) {
            {
                // Signals are blocked and SitesComboChange is called directly, so the site opens
                // once, before this returns.
                QSignalBlocker quiet(combo);
                combo->setCurrentIndex(i);
            }
            SitesComboChange();
        }
        return true;
    }
    return false;
}

bool TForm1::SelectAirspaceTabByName(const QString& name) {
    for (QWidget* page : airspaceTabs_) {
        const int i = pageControl1_->indexOf(page);
        // An empty name takes the first airspace tab.
        if (!name.isEmpty() && pageControl1_->tabText(i) != name) continue;
        {
            QSignalBlocker quiet(pageControl1_);
            pageControl1_->setCurrentIndex(i);
        }
        PageControl1Change(nullptr);
        return true;
    }
    return false;
}

bool TForm1::SelectChartTabByName(const QString& name) {
    // Takes the named chart if it is defined and has a tab. Otherwise it takes the first such
    // entry of ChartList: with name X undefined and ChartList {Old, Temp} where only Temp is
    // defined, Temp's tab is chosen.
    int found = name.isEmpty() || !ChartDefined(name) ? -1 : ChartTabIndex(name);
    for (qsizetype i = 0; found < 0 && i < storedStatus_->ChartList.size(); ++i) {
        const QString& recent = storedStatus_->ChartList[i];
        if (ChartDefined(recent)) found = ChartTabIndex(recent);
    }
    if (found < 0) return false;
    {
        QSignalBlocker quiet(pageControl2_);
        // With a null sender, ChartList and ShowReport stay as stored.
        pageControl2_->setCurrentIndex(found);
    }
    PageControl2Change(nullptr);
    return true;
}

bool TForm1::SelectFirstChartTab() {
    // Returns false when the airspace has no chart groups.
    if (pageControl2_->count() <= kFirstChartTab) return false;
    {
        QSignalBlocker quiet(pageControl2_);
        pageControl2_->setCurrentIndex(kFirstChartTab);
    }
    PageControl2Change(nullptr);
    return true;
}

void TForm1::SelectReportTab() {
    // With signals blocked PageControl2Change does not run, so ShowReport stays as stored.
    QSignalBlocker quiet(pageControl2_);
    pageControl2_->setCurrentIndex(kReportTab);
}

void TForm1::GotoCommand(const QString& text) {
    TGotoCommand cmd = ParseGotoCommand(text, static_cast<int>(Date()));
    // The view end and span are stored before the selections, so the chart opened below reads
    // them. Each selection runs only if the one before found its target.
    storedStatus_->ViewEnd = cmd.ViewEnd;
    storedStatus_->ViewDays = cmd.ViewDays;
    if (SelectSiteByName(cmd.Site) && SelectAirspaceTabByName(cmd.Airspace)) SelectChartTabByName(cmd.Chart);
    // The idle update prints the charts once the window shows them.
    if (CommandLine().HasPrint()) printRequest_ = true;
}

// ---------------------------------------------------------------------------
// The overview

void TForm1::ShowOverview() {
    if (!site_) {
        grOverview_->Clear();
        return;
    }
    overview_->Show(*site_, tabOverview_->currentIndex());
    grOverview_->ShowOverview(*overview_);
    FitOverview();
    // A period end of zero or below leaves the status dates alone.
    if (overview_->PeriodEnd > 0)
        SetStatus(QStringLiteral("-"), QStringLiteral("-"), overview_->PeriodEnd, overview_->PeriodStart);
}

void TForm1::FitOverview() {
    // When the rows fit the tab's inner height, the grid is fixed to them and the news label
    // shows; rows of 300 in a room of 400 fix the grid at 300. Otherwise the limits are lifted and
    // the label hides.
    const int needed = grOverview_->RowsHeight();
    const QMargins m = tabSite_->layout()->contentsMargins();
    const int room = tabSite_->height() - m.top() - m.bottom();
    if (needed < room) {
        if (grOverview_->height() != needed || grOverview_->maximumHeight() != needed) grOverview_->setFixedHeight(needed);
        newsLabel_->show();
    } else {
        grOverview_->setMinimumHeight(0);
        grOverview_->setMaximumHeight(QWIDGETSIZE_MAX);
        newsLabel_->hide();
    }
}

void TForm1::tabOverviewChange(int index) {
    if (!storedStatus_) return;
    storedStatus_->OverviewDays = index;
    ShowOverview();
}

void TForm1::GrOverviewDblClick(int row) {
    // Overview row r stands for site_->Airspaces[r-1]; any other row does nothing.
    if (!site_ || row < 1 || row > static_cast<int>(site_->Airspaces.size())) return;
    TAirspace& airspace = *site_->Airspaces[static_cast<size_t>(row - 1)];
    airspace.MakeCurrent();
    const int tab = tabOverview_->currentIndex();
    // The view at the overview's period index sets the stored span: ViewEnd 0 and the view's
    // length in whole days.
    if (tab >= 0 && tab < static_cast<int>(airspace.Views.size())) {
        const TView& view = airspace.Views[static_cast<size_t>(tab)];
        storedStatus_->ViewEnd = 0;
        storedStatus_->ViewDays = RoundDays(view.End - view.Start);
        storedStatus_->IsBatch = view.Kind == TView::kCurrentBatch;
    }
    pageControl1_->setCurrentWidget(AirspaceTab(row - 1));
}

// ---------------------------------------------------------------------------
// The report grid

void TForm1::FitReportGrid() {
    if (grid_->isVisible()) grid_->Fit();
}

void TForm1::GridSelectCell(int col, int row) {
    Q_UNUSED(col);
    TAirspace* airspace = grid_->Airspace();
    if (!airspace) return;
    // The dates show in the user's formats.
    RestoreLocale(false);
    if (grid_->IsBatchRow(row)) {
        // Batch rows follow the view rows: with 4 view rows, row 6 is batch 1 (6 - 4 - 1).
        selectedBatch_ = row - grid_->ViewRows() - 1;
        if (selectedBatch_ < static_cast<int>(airspace->Batches.size())) {
            const TBatch& batch = *airspace->Batches[static_cast<size_t>(selectedBatch_)];
            SetStatus(QStringLiteral("-"), QStringLiteral("-"), batch.End, batch.Start);
        }
    } else if (row >= 1 && row <= static_cast<int>(airspace->Views.size())) {
        const TView& view = airspace->Views[static_cast<size_t>(row - 1)];
        SetStatus(QStringLiteral("-"), QStringLiteral("-"), view.End, view.Start);
    }
    SwitchToISO();
}

void TForm1::GridDblClick(int row) {
    TAirspace* airspace = grid_->Airspace();
    if (!airspace) return;
    if (grid_->IsBatchRow(row)) {
        const size_t b = static_cast<size_t>(row - grid_->ViewRows() - 1);
        if (b >= airspace->Batches.size()) return;
        const TBatch& batch = *airspace->Batches[b];
        // A batch's end is offset by DayStart, and a span from 10.0 to 16.8 stores 7 days.
        storedStatus_->ViewEnd = batch.End + airspace->DayStart;
        storedStatus_->ViewDays = RoundDays(batch.End - batch.Start);
        storedStatus_->IsBatch = true;
    } else if (row >= 1 && row <= static_cast<int>(airspace->Views.size())) {
        const TView& view = airspace->Views[static_cast<size_t>(row - 1)];
        storedStatus_->ViewEnd = 0;
        storedStatus_->ViewDays = RoundDays(view.End - view.Start);
        storedStatus_->IsBatch = view.Kind == TView::kCurrentBatch;
    }
    // A chart opens if there is one; otherwise the report stays.
    if (SelectChartTabByName(QString()) || SelectFirstChartTab())
        storedStatus_->ShowReport = false;
    else
        SelectReportTab();
}

void TForm1::GridMouseDown(const QPoint& pos) {
    const QModelIndex at = grid_->indexAt(pos);
    // The menu opens only on a press inside the row already selected: model rows count from 0 and
    // SelectedRow counts from 1.
    if (!at.isValid() || at.row() + 1 != grid_->SelectedRow()) return;
    actions_.GridPopup->popup(grid_->viewport()->mapToGlobal(pos));
}

void TForm1::ShowModelData1Click() {
    // The menu check mirrors the grid's state after the toggle.
    grid_->SetShowModel(!grid_->ShowModel());
    actions_.ShowModelData1->setChecked(grid_->ShowModel());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Panel1Resize: the overview keeps to the top of the site tab.
    if (watched == tabSite_ && event->type() == QEvent::Resize) FitOverview();
    // The event is always passed on, so the resize itself still happens.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace faldmark
