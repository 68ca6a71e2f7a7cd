/*
 * Runs the program's main window: it builds the site tab (overview grid, period tabs, news label)
 * and a hidden airspace tab holding the report grid and chart tabs, wires the actions to their
 * handlers, and drives start and end. The constructor only builds widgets; FormCreate must run
 * next to set up settings, the main logging folder, the error log, formats and the site list, and
 * returns false when no logging folder is given. The first show starts a single-shot timer whose
 * DeferredStart opens the start site. IdleUpdate, run each time the event loop is about to block,
 * keeps the commands in step with the open site and airspace and posts deferred work through
 * zero-delay timers; FormDestroy, run from the destructor, stores state in one registry batch and
 * frees the rest in order.
 */
#include "shell/main.h"
#include "shell/helpwindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <cstdio>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "download/downloadrun.h"
#include "download/ftpbyhttp.h"
#include "expr/evalstate.h"
#include "logmgr/logmgr.h"
#include "logmgr/logoptions.h"
#include "platform/commandline.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "platform/folders.h"
#include "platform/storedstatus.h"
#include "shell/application.h"
#include "shell/mainstatus.h"
#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "airspace/reportswitches.h"
#include "commands/outsideprograms.h"
#include "download/mnras.h"
#include "shell/newversion.h"
#include "shell/overviewgrid.h"
#include "shell/reportgrid.h"
#include "shell/secure.h"
#include "shell/startfiles.h"
#include "shell/termsignals.h"
#include "shell/textfilewindow.h"

namespace faldmark {
namespace {

// The caption of every message box the form shows without one of its own.
const QString kTitle = QStringLiteral("Faldmark");
// Captions of the overview's period tabs; BuildClient makes the last, "30 - Day", current.
const QStringList kOverviewTabs = {QStringLiteral("1 - Day"), QStringLiteral("7 - Day"), QStringLiteral("14 - Day"),
                                   QStringLiteral("30 - Day")};
// Delay between the first show and DeferredStart, which gives the event loop time to show the
// window first.
constexpr int kDeferredStartMs = 500;

// Names the widget and hands it back, so it can be named where it is created.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Touches the action only when its visibility differs, since the idle handler calls this on every
// pass.
void SetVisible(QAction* a, bool on) {
    if (a->isVisible() != on) a->setVisible(on);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), windowState_(this) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kTitle);
    // Wide enough for a report of a dozen columns on a laptop screen.
    resize(1120, 700);
    // ConnectCommands needs both the actions and the widgets BuildClient makes, so these three
    // steps keep this order.
    actions_.Build(this);
    status_ = new TStatusFields(statusBar());
    BuildClient();
    ConnectCommands();
    timer1_ = Named(new QTimer(this), "Timer1");
    // Single shot: each start of the timer runs DeferredStart once.
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, [this] {
        timer1_->stop();
        DeferredStart();
    });
    windowState_.KeepDesignedBars();
}

// FormDestroy guards with created_ and null checks, so it also copes with a form whose FormCreate
// never finished.
TForm1::~TForm1() { FormDestroy(); }

void TForm1::BuildClient() {
    panel1_ = Named(new QWidget(this), "Panel1");
    auto* grid = new QGridLayout(panel1_);
    grid->setContentsMargins(0, 0, 0, 0);
    // The label and the page control share grid cell 0,0; the label shows while ApplySettings
    // keeps the page control hidden.
    bigLabel_ = Named(new QLabel(QStringLiteral("Faldmark 3"), panel1_), "BigLabel");
    QFont big = bigLabel_->font();
    big.setPointSize(48);
    big.setBold(true);
    bigLabel_->setFont(big);
    bigLabel_->setAlignment(Qt::AlignCenter);
    bigLabel_->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    grid->addWidget(bigLabel_, 0, 0);

    pageControl1_ = Named(new QTabWidget(panel1_), "PageControl1");
    grid->addWidget(pageControl1_, 0, 0);

    // The site tab: the overview grid at the top, its period tabs on the
    // right, and below the grid the space where news would show.
    tabSite_ = Named(new QWidget, "TabSite");
    tabSite_->installEventFilter(this);
    auto* siteLayout = new QHBoxLayout(tabSite_);
    auto* overviewColumn = new QVBoxLayout;
    grOverview_ = new TOverviewGridView(tabSite_);
    overviewColumn->addWidget(grOverview_);
    newsLabel_ = Named(new QLabel(QStringLiteral("Faldmark News Not Available"), tabSite_), "NewsPanel");
    newsLabel_->setAlignment(Qt::AlignCenter);
    newsLabel_->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    overviewColumn->addWidget(newsLabel_, 1);
    siteLayout->addLayout(overviewColumn, 1);
    tabOverview_ = Named(new QTabBar(tabSite_), "tabOverview");
    tabOverview_->setShape(QTabBar::RoundedEast);
    for (const QString& caption : kOverviewTabs) tabOverview_->addTab(caption);
    // kOverviewTabs.size() - 1 is 3, the "30 - Day" tab.
    tabOverview_->setCurrentIndex(kOverviewTabs.size() - 1);
    siteLayout->addWidget(tabOverview_, 0, Qt::AlignTop);
    pageControl1_->addTab(tabSite_, QString());

    // The hidden tab that holds the airspace page control while no airspace
    // is shown.
    tabAS1_ = Named(new QWidget, "TabAS1");
    auto* asLayout = new QGridLayout(tabAS1_);
    asLayout->setContentsMargins(0, 0, 0, 0);
    pageControl2_ = Named(new QTabWidget(tabAS1_), "PageControl2");
    pageControl2_->setTabPosition(QTabWidget::East);
    asLayout->addWidget(pageControl2_, 0, 0);
    tabReport_ = Named(new QWidget, "TabReport");
    auto* reportLayout = new QVBoxLayout(tabReport_);
    grid_ = new TReportGridView(tabReport_);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    reportLayout->addWidget(grid_);
    // The stretch keeps the grid at the top of the report tab.
    reportLayout->addStretch(1);
    pageControl2_->addTab(tabReport_, QStringLiteral("Report"));
    // The chart frame's home while no chart group shows it; chart group
    // tabs follow it.
    tabChart1_ = Named(new QWidget, "TabChart1");
    pageControl2_->addTab(tabChart1_, QStringLiteral("Charts1"));
    BuildChartFrame();
    // Index 1 is Charts1, which stays hidden and only houses the chart frame.
    pageControl2_->setTabVisible(1, false);
    // ApplySettings hides this tab once FormCreate runs.
    pageControl1_->addTab(tabAS1_, QString());

    setCentralWidget(panel1_);
}

void TForm1::ConnectCommands() {
    connect(actions_.FileExit1, &QAction::triggered, this, &QWidget::close);
    connect(actions_.ViewDownloadLog1, &QAction::triggered, this, &TForm1::ViewDownloadLog1Click);
    connect(actions_.Preferences1, &QAction::triggered, this, &TForm1::Preferences1Click);
    connect(actions_.FileDownload1, &QAction::triggered, this, &TForm1::FileDownload1Execute);
    connect(actions_.ToolsCSVEd, &QAction::triggered, this, &TForm1::ToolsCSVEdExecute);
    connect(actions_.ResetToolbars1, &QAction::triggered, this, &TForm1::ResetToolbars1Click);
    connect(actions_.About1, &QAction::triggered, this, &TForm1::About1Click);
    // A dialog's Help button or F1 opens the help book at its page.
    connect(this, &TForm1::HelpRequested, this, [](int context) { ShowHelpContext(context); });
    connect(actions_.AddRemoveSite1, &QAction::triggered, this, &TForm1::AddRemoveSite1Click);
    connect(actions_.I2S1, &QAction::triggered, this, &TForm1::I2S1Click);
    connect(actions_.Contents1, &QAction::triggered, this, &TForm1::Contents1Click);
    connect(actions_.Index1, &QAction::triggered, this, &TForm1::Index1Click);
    connect(actions_.ToRptBtn1, &QAction::triggered, this, &TForm1::ToRptBtn1Click);
    connect(actions_.ShowModelData1, &QAction::triggered, this, &TForm1::ShowModelData1Click);
    connect(actions_.RestoreDefaults1, &QAction::triggered, this, &TForm1::RestoreDefaults1Click);
    connect(actions_.SiteCopyData1, &QAction::triggered, this, &TForm1::SiteCopyData1Execute);
    connect(actions_.SaveData1, &QAction::triggered, this, &TForm1::SaveData1Click);
    connect(actions_.Properties1, &QAction::triggered, this, &TForm1::Properties1Click);
    connect(actions_.PrintReport1, &QAction::triggered, this, &TForm1::PrintReport1Click);
    connect(actions_.PrinterSetup1, &QAction::triggered, this, &TForm1::PrinterSetup1Click);
    // Printer setup is enabled whatever is open; IdleUpdate never changes it.
    actions_.PrinterSetup1->setEnabled(true);
    connect(actions_.FileExport1, &QAction::triggered, this, &TForm1::FileExport1Click);
    // LoadSiteList and FormDestroy block this signal while they refill or clear the combo.
    connect(actions_.SitesCombo, &QComboBox::currentIndexChanged, this, &TForm1::SitesComboChange);
    connect(pageControl1_, &QTabWidget::currentChanged, this, [this] { PageControl1Change(pageControl1_); });
    connect(pageControl2_, &QTabWidget::currentChanged, this, [this] { PageControl2Change(pageControl2_); });
    connect(tabOverview_, &QTabBar::currentChanged, this, &TForm1::tabOverviewChange);
    connect(grOverview_, &TOverviewGridView::RowDoubleClicked, this, &TForm1::GrOverviewDblClick);
    connect(grid_, &TReportGridView::CellSelected, this, &TForm1::GridSelectCell);
    connect(grid_, &TReportGridView::RowDoubleClicked, this, &TForm1::GridDblClick);
    connect(grid_, &QWidget::customContextMenuRequested, this, &TForm1::GridMouseDown);
    ConnectChartCommands();
    ConnectBatchCommands();
    ConnectProgramCommands();
}

// ---------------------------------------------------------------------------
// Start

bool TForm1::FormCreate() {
    // Makes the form the screen through which messages, questions and progress are shown;
    // FormDestroy clears it last.
    SetScreen(this);

    // The HTTP client is created here once the download run exists.
    ras_ = new TMNRas(this);
    // Of the status signal's four values only the state is used, turned into text for the status
    // bar.
    connect(ras_, &TMNRas::StatusChanged, this,
            [this](int, int, int state, int) { SetStatus(RasStateText(state)); });

    tempFolder_ = TempPath();
    dropFolder_ = DesktopDropFolder();
    // A drop folder that cannot be made is only a warning; the start goes on.
    try {
        EnsureFolder(dropFolder_);
    } catch (const Error&) {
        ShowMessage(QStringLiteral("Cannot create Vostrel Data directory on Desktop"), MessageKind::Warning);
    }

    // The root key is set before settings_ below is created.
    TIniReg::SetRoot(TIniReg::kProgramKey);
    TakeOverFile(dropFolder_, QStringLiteral("qkinit.dat"), ProgramDataFolder());

    settings_ = std::make_unique<TIniReg>(QStringLiteral("Settings"));
    // Where the window was and its bars, before ApplySettings may reset the
    // bars for a new version.
    windowState_.Restore();
    programSettings_.ReadStartValues(*settings_);
    LogOptions().OldLogExt = programSettings_.OldLogExt;
    LogOptions().AddLogSrc = programSettings_.AddLogSrc;
    // Series names and the grid file come from the command line, not from the settings.
    LogOptions().SaveSeriesNames = TLogOptions::WantsSeriesNames(CommandLine().Arguments());
    ReportSwitches().GridFile = TReportSwitches::WantsGridFile(CommandLine().Arguments());

    // The asking callback offers the current value and gives nullopt on Cancel; the last callback
    // lets a termination signal end the search.
    std::optional<QString> dir = FindMainLogDir(
        *settings_,
        [this](const QString& current) -> std::optional<QString> {
            bool ok = false;
            QString answer = QInputDialog::getText(this, QStringLiteral("Main Logging Directory"),
                                                   QStringLiteral("Enter the full path of the Main Logging Directory"),
                                                   QLineEdit::Normal, current, &ok);
            if (!ok) return std::nullopt;
            return answer;
        },
        [] { return TTerminationSignals::Requested(); });
    // Without a logging folder the start fails here, before the error log or any batch exists.
    if (!dir) return false;
    mainLogDir_ = *dir;

    // mainLogDir_ is joined by plain concatenation here and below, so it is expected to end with a
    // separator.
    errorLog_ = std::make_unique<TErrorLog>(mainLogDir_ + QStringLiteral("QKErrLog.txt"));
    // Each logged error is tagged with the site and airspace ErrorContext gives at that moment.
    errorLog_->SetContext([this] { return ErrorContext(); });
    SetErrorLog(errorLog_.get());
    storedStatus_ = std::make_unique<TStoredStatus>();

    // Written only when it differs, so an unchanged start writes nothing here.
    if (settings_->ReadString(QStringLiteral("ProgDir"), QString()) != ProgramFolder())
        settings_->WriteString(QStringLiteral("ProgDir"), ProgramFolder());

    // UniqueConnection keeps a second FormCreate from connecting IdleUpdate twice.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &TForm1::IdleUpdate,
            Qt::UniqueConnection);

    const TProgramFolders folders{mainLogDir_, dropFolder_, ProgramDataFolder()};
    secure_ = std::make_unique<TSecure>(folders);
    // The rest of the start's settings (the site list, versions) in one
    // write.  Not the imports above: a package is deleted once its settings
    // are stored.
    RegistryBatch settingsBatch;

    // Formats are set up in order: values read, formats built, ISO chosen, then the status bar's
    // date field fitted to them.
    programSettings_.ReadFormatValues(*settings_);
    InitFormats();
    SetISOFormatting(programSettings_.ISOFormatting);
    SwitchToISO();
    ApplyScreenFormats();

    LoadSiteList(folders);

    // Runs before evalState_ exists, which is why ApplySettings checks it; the value is set
    // directly further down.
    ApplySettings();

    TakeOverFile(dropFolder_, QStringLiteral("qkt.dat"), mainLogDir_);
    // templates_ stays null when qkt.dat is absent.
    if (FileExists(mainLogDir_ + QStringLiteral("qkt.dat")))
        templates_ = std::make_unique<TIniFile>(mainLogDir_ + QStringLiteral("qkt.dat"));

    evalState_ = std::make_unique<TEvalState>();
    evalState_->ReportInterval = programSettings_.ReportInterval;

    csvEditor_ = FindProgram(programSettings_.CsvEditor);
    // An empty editor path disables the CSV editor command.
    actions_.ToolsCSVEd->setEnabled(!csvEditor_.isEmpty());

    versionChecked_ = false;  // at the first idle update
    // The chart frame is hidden here once it exists.
    overview_ = std::make_unique<TOverview>();

    // From here IdleUpdate does its work and FormDestroy saves the window state.
    created_ = true;
    // Commits everything written since the batch began; a throw before this leaves it uncommitted.
    settingsBatch.Commit();
    return true;
}

void TForm1::ApplySettings() {
    // The dial-up entry names let the stored dial-up service be checked against those that exist.
    programSettings_.ReadAppliedValues(*settings_, ras_->EntryNames());
    ras_->EntryName = programSettings_.RasService;
    ras_->DialSwitch = programSettings_.UseRAS;
    LogOptions().UseLogTime = programSettings_.UseLogTime;
    if (evalState_) evalState_->ReportInterval = programSettings_.ReportInterval;
    SetPrintLandscape(programSettings_.PrintLandscape);
    const QString version = VersionInfo(QStringLiteral("FileVersion"));
    // A new program version resets the toolbars once and records the version, so later starts of
    // it keep the user's bars.
    if (version != programSettings_.Version) {
        windowState_.ResetBars();
        settings_->WriteString(QStringLiteral("Version"), version);
        programSettings_.Version = version;
    }
    // Leaves the big label showing; the page control and the airspace tab start hidden.
    pageControl1_->hide();
    pageControl1_->setTabVisible(pageControl1_->indexOf(tabAS1_), false);
}

void TForm1::ApplyScreenFormats() { status_->SetDateDisplayFormat(ScreenDateEditFormat()); }

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show calls FormShow; showing again after a minimise does not restart the
    // start.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow() { timer1_->start(kDeferredStartMs); }

void TForm1::DeferredStart() {
    // FormClose sets closing_, so a close during the delay cancels the start.
    if (closing_) return;
    // A logging folder that vanished since FormCreate closes the window.
    if (!DirectoryExists(mainLogDir_)) {
        close();
        return;
    }
    status_->Clear();
    // Only parsed here; IdleUpdate runs the download once started_ is set.
    if (CommandLine().HasDownload()) download_ = ParseDownloadSwitches(CommandLine().Text(), mainLogDir_);
    try {
        OpenStartSite();
    } catch (const std::exception& e) {
        // A site whose report cannot be computed (a range error, a property
        // that is not a number): said as the default handler says it, and
        // the start still finishes, so that hand-overs are taken.
        TApplication::ShowException(QString::fromUtf8(e.what()));
    }
    // The preferences dialog loads its values each time it opens.
    started_ = true;
    emit StartFinished();
}

void TForm1::OpenStartSite() {
    // Without a goto: a single site is chosen outright; otherwise argument 1, then the stored site
    // name. A chosen site then shows the overview when stored so, or else an airspace from
    // argument 2 or the stored one, and then a chart from argument 3, or SelectChartTabByName with
    // no name when the report was not stored as shown.
    if (!CommandLine().HasGoto()) {
        bool selected = false;
        if (actions_.SitesCombo->count() == 1) {
            selected = SelectSiteByName(actions_.SitesCombo->itemText(0));
        } else {
            selected = SelectSiteByName(CommandLine().Argument(1));
            if (!selected) selected = SelectSiteByName(storedStatus_->SiteName);
        }
        if (selected && storedStatus_->ShowOverview) {
            pageControl1_->setCurrentWidget(tabSite_);
        } else if (selected) {
            QString airspace = CommandLine().Argument(2);
            // An empty argument 2 is not looked up.
            bool found = !airspace.isEmpty() && SelectAirspaceTabByName(airspace);
            if (!found) found = SelectAirspaceTabByName(storedStatus_->Airspace);
            if (found) {
                if (!CommandLine().Argument(3).isEmpty())
                    SelectChartTabByName(CommandLine().Argument(3));
                else if (!storedStatus_->ShowReport)
                    SelectChartTabByName(QString());
            }
        }
    } else {
        GotoCommand(CommandLine().Text());
    }
}

void TForm1::LoadSiteList(const TProgramFolders& folders) {
    QComboBox* combo = actions_.SitesCombo;
    // Blocked so that clearing and filling do not call SitesComboChange; index -1 leaves no site
    // chosen.
    QSignalBlocker quiet(combo);
    combo->clear();
    sites_ = LoadSites(folders);
    // LoadSites gives them sorted by the names the selector shows.
    for (const auto& site : sites_) combo->addItem(site->DisplayName());
    combo->setCurrentIndex(-1);
}

QString TForm1::ErrorContext() const {
    if (!site_) return QString();
    // Example: site folder "/data/north/" gives "north", as cleanPath drops the trailing slash
    // that would make fileName empty; with airspace "A1" current the context is "north/A1". No
    // site gives an empty context.
    QString context = QFileInfo(QDir::cleanPath(site_->Folder)).fileName();
    if (evalState_)
        if (const TAirspace* airspace = TAirspace::Current(*evalState_)) context += u'/' + airspace->Name;
    return context;
}

// ---------------------------------------------------------------------------
// Idle time

void TForm1::IdleUpdate() {
    // Before FormCreate finishes and while closing, the objects read below may be missing, so the
    // pass is skipped.
    if (!created_ || closing_) return;
    ++idleUpdates_;
    const bool siteOpen = SiteOpen();
    SetVisible(actions_.SiteMenu->menuAction(), siteOpen);
    UpdateProgramCommands(siteOpen);
    SetVisible(actions_.I2S1, CommandLine().HasI2S());
    // Each command is set only when its state differs, as on every pass here.
    if (actions_.FileDownload1->isEnabled() != !sites_.empty()) actions_.FileDownload1->setEnabled(!sites_.empty());
    if (actions_.HistoricalBatch1->isChecked() != ReportSwitches().ShowBatches)
        actions_.HistoricalBatch1->setChecked(ReportSwitches().ShowBatches);

    TAirspace* airspace = CurrentAirspace();
    // Column widths and the batch command apply only while the grid holds the current airspace.
    if (airspace && grid_->Airspace() == airspace) {
        // The widths the user gave the columns are kept for the next time.
        if (grid_->CopyColWidths()) airspace->SaveColWidths(grid_->columnCount());
        SetVisible(actions_.HistoricalBatch1, !airspace->Batches.empty() && grid_->isVisible());
    }
    SetVisible(actions_.AirspaceMenu->menuAction(), airspace != nullptr);
    const bool reportShown = airspace && grid_->Airspace() == airspace && grid_->isVisible();
    const bool overviewShown = siteOpen && pageControl1_->currentWidget() == tabSite_;
    if (actions_.RestoreDefaults1->isEnabled() != siteOpen) actions_.RestoreDefaults1->setEnabled(siteOpen);
    if (actions_.SiteCopyData1->isEnabled() != (reportShown || overviewShown))
        actions_.SiteCopyData1->setEnabled(reportShown || overviewShown);
    if (actions_.SaveData1->isEnabled() != reportShown) actions_.SaveData1->setEnabled(reportShown);
    // Properties only for an airspace whose expressions read some.
    const bool properties = airspace && !airspace->PropertyNames.isEmpty();
    if (actions_.Properties1->isEnabled() != properties) actions_.Properties1->setEnabled(properties);
    // Unlike reportShown, printing needs the grid filled with the airspace but not visible.
    const bool reportFilled = airspace && grid_->Airspace() == airspace;
    if (actions_.PrintReport1->isEnabled() != reportFilled) actions_.PrintReport1->setEnabled(reportFilled);
    if (actions_.FileExport1->isEnabled() != siteOpen) actions_.FileExport1->setEnabled(siteOpen);
    // The model commands of the report grid's pop-up menu, by the row
    // selected: views, not batches, take model data.
    const bool viewRow = airspace && grid_->SelectedRow() >= 1 && !grid_->IsBatchRow(grid_->SelectedRow());
    // Row 0 and batch rows leave the model data command disabled.
    if (actions_.ModelData1->isEnabled() != viewRow) actions_.ModelData1->setEnabled(viewRow);
    const bool model = airspace && airspace->ModelLoaded;
    if (actions_.ShowModelData1->isEnabled() != model) actions_.ShowModelData1->setEnabled(model);
    if (actions_.ShowModelData1->isChecked() != grid_->ShowModel()) actions_.ShowModelData1->setChecked(grid_->ShowModel());
    UpdateBatchCommands(airspace);
    FitReportGrid();

    if (!versionChecked_) {
        versionChecked_ = true;
        // Out of the idle handler: the question runs its own event loop.
        QTimer::singleShot(0, this, &TForm1::CheckNewVersion);
    }

    const bool chart = ChartVisible();
    if (actions_.ChartOps->isVisible() != chart) actions_.ChartOps->setVisible(chart);
    status_->SetDatesEditable(chart);
    // A print request waits until a chart is visible, then is cleared so it prints once.
    if (printRequest_ && chart) {
        printRequest_ = false;
        // Out of the idle handler: a print dialog runs its own event loop.
        QTimer::singleShot(0, this, [this] { PrintChart(true); });
    }
    // The download the command line asked for, out of the idle handler:
    // the run turns the event loop itself.
    if (download_.Wanted() && started_ && !downloading_ && !downloadQueued_) {
        // downloadQueued_ stops later passes from posting the run again before it starts; started_
        // and downloading_ hold it back before the start and during a run.
        downloadQueued_ = true;
        QTimer::singleShot(0, this, &TForm1::RunRequestedDownload);
    }
}

void TForm1::CheckNewVersion() {
    const QString file = FindNewVersion(dropFolder_, VersionNumber());
    // An empty name means no newer version was found.
    if (file.isEmpty()) return;
    QMessageBox box(QMessageBox::Information, kTitle, QLatin1String(kNewVersionQuestion),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes) return;
    // A downloaded program is never run from here: its folder is opened
    // for the user to install it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    // On Yes the program closes after opening the folder; on No it goes on.
    close();
}

bool TForm1::SiteOpen() const { return site_ != nullptr; }

// ---------------------------------------------------------------------------
// Hand-over

void TForm1::ReceiveHandOver(const QString& text) {
    // A minimised window is restored and brought forward before the command text runs.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    GotoCommand(text);
}

// ---------------------------------------------------------------------------
// Commands

void TForm1::ViewDownloadLog1Click() {
    const QString log = mainLogDir_ + QStringLiteral("qkdownload.txt");
    if (FileExists(log))
        OpenInEditor(log);
    else
        ShowMessage(QStringLiteral("There is currently no download log available for viewing"));
}

void TForm1::ToolsCSVEdExecute() {
    // With a site open, its folder is passed to the editor.
    StartProgram(programSettings_.CsvEditor, site_ ? QStringList{site_->Folder} : QStringList{});
}

void TForm1::ResetToolbars1Click() { windowState_.ResetBars(); }

void TForm1::ToRptBtn1Click() { SelectReportTab(); }

// ---------------------------------------------------------------------------
// The screen

void TForm1::SetStatus(const QString& message, const QString& leftValue, TDateTime end, TDateTime start,
                       TDateTime date, const QString& dateText, const QString& rightValue) {
    status_->SetStatus(message, leftValue, end, start, date, dateText, rightValue);
}

void TForm1::SetStatus(const QString& message) { status_->SetStatus(message); }

void TForm1::BeginBusy(const QString& message) {
    // The override cursor is set once per busy span: nested calls do not stack cursors, so EndBusy
    // restores it once.
    if (!busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    status_->SetStatus(message);
    status_->SetProgress(0);
    // Paints now, without waiting for the event loop.
    statusBar()->repaint();
}

void TForm1::EndBusy() {
    if (busy_) QApplication::restoreOverrideCursor();
    busy_ = false;
    status_->SetStatus(QString());
    status_->SetProgress(0);
}

void TForm1::SetProgress(int percent) { status_->SetProgress(percent); }

void TForm1::ShowMessage(const QString& text, MessageKind kind) {
    // Kinds other than Information and Warning show no icon.
    QMessageBox::Icon icon = kind == MessageKind::Information ? QMessageBox::Information
                             : kind == MessageKind::Warning   ? QMessageBox::Warning
                                                              : QMessageBox::NoIcon;
    // The form is the parent only while visible; before the window shows, the box has none.
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

TScreen::Answer TForm1::Ask(const QString& question, Buttons buttons, const QString& caption) {
    // Any other button set gives Ok and Cancel.
    QMessageBox::StandardButtons shown = buttons == Buttons::YesNo         ? QMessageBox::Yes | QMessageBox::No
                                         : buttons == Buttons::YesNoCancel ? QMessageBox::Yes | QMessageBox::No |
                                                                                 QMessageBox::Cancel
                                                                           : QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? kTitle : caption, question, shown,
                    isVisible() ? this : nullptr);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        // Closing the box any other way counts as Cancel.
        default: return Answer::Cancel;
    }
}

// The desktop's editor, or the program's own read-only window when the
// desktop has none for text files.
bool TForm1::OpenInEditor(const QString& path) {
    OpenTextFile(path, this);
    // Reports success whatever OpenTextFile does.
    return true;
}

// ---------------------------------------------------------------------------
// End

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    // The close is always accepted; Closed follows FormClose.
    event->accept();
    emit Closed();
}

void TForm1::FormClose() {
    // closing_ stops a pending DeferredStart and every later idle pass.
    closing_ = true;
    timer1_->stop();
    HideChartFrame();
}

void TForm1::FormDestroy() {
    // The charts let go of the airspace before the site goes.
    HideChartFrame();
    {
        // What the close stores goes in one write.
        RegistryBatch settingsBatch;
        // Only a form FormCreate finished has a window state to save; a failure is reported so the
        // teardown goes on.
        if (created_) {
            try {
                windowState_.Save();
            } catch (const Error& e) {
                ReportError(e.Message(), kErrorHandled);
            }
        }
        // Cleared at once, so idle passes stop and a second FormDestroy skips the save.
        created_ = false;
        RestoreLocale(true);
        // The dial-up connection and the HTTP client are freed here.
        storedStatus_.reset();  // saves it
        settings_.reset();
        try {
            // A failed commit is reported, not thrown, so the remaining teardown still runs.
            settingsBatch.Commit();
        } catch (const Error& e) {
            ReportError(e.Message(), kErrorHandled);
        }
    }
    secure_.reset();
    suppressPageChange_ = true;
    FreeSite();
    overview_.reset();
    templates_.reset();
    evalState_.reset();
    {
        // Blocked so that emptying the combo does not call SitesComboChange while the form is torn
        // down.
        QSignalBlocker quiet(actions_.SitesCombo);
        actions_.SitesCombo->clear();
    }
    sites_.clear();
    if (errorLog_) {
        // The log is detached before it closes so nothing writes to it; a close error goes to
        // stderr since the log is gone.
        SetErrorLog(nullptr);
        try {
            errorLog_->Close();
        } catch (const Error& e) {
            std::fprintf(stderr, "faldmark: %s\n", e.what());
        }
        errorLog_.reset();
    }
    // Restores a cursor a BeginBusy left set without its EndBusy.
    if (busy_) QApplication::restoreOverrideCursor();
    busy_ = false;
    // Last, so every message shown during the teardown still had a screen.
    SetScreen(nullptr);
}

}  // namespace faldmark
