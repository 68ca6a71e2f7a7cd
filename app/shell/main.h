// TForm1, the main window: the program's spine.  It sets the program up
// (FormCreate), opens the last site half a second after it is shown
// (DeferredStart), keeps menus and bars current whenever the event queue
// runs empty (IdleUpdate), shows busy state, progress and messages for the
// whole program (it is the core's screen), and ends the program in order
// (FormClose, FormDestroy).
//
// The window owns the registered sites (the site selector), the one open
// site with its overview, and the tabs that show them: the site tab with
// the overview grid, and one tab per airspace of the open site, onto which
// the airspace page control (the report and one tab per chart group) moves
// when the tab becomes active.  The airspaces themselves hold no widget;
// the window keeps which tab shows which airspace.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "platform/datetime.h"
#include "platform/screen.h"
#include "shell/downloadswitches.h"
#include "shell/mainactions.h"
#include "shell/preferences.h"
#include "shell/programsettings.h"
#include "shell/windowstate.h"
#include "sites/sites.h"

class QLabel;
class QPrinter;
class QTabBar;
class QTabWidget;
class QTimer;

namespace faldmark {

class TAirspace;
class TChartFrm;
class TDownloadRun;
class TFtpByHttp;
class TErrorLog;
class TBatchStartDlg;
class TEvalState;
class TImportModelDlg;
class TNewBatchDlg;
class TIniFile;
class TIniReg;
class TOverview;
class TOverviewGridView;
class TReportGridView;
class TSecure;
class TSite;
class TStatusFields;
class TStoredStatus;

class TForm1 : public QMainWindow, public TScreen, public TPreferencesHost {
    Q_OBJECT
public:
    // Builds the window's controls; FormCreate sets the program up.
    explicit TForm1(QWidget* parent = nullptr);
    // FormDestroy.
    ~TForm1() override;

    // The start-up sequence.  False when the program was asked to end
    // while it was still asking for the main logging directory.  Throws
    // the settings store's errors (the program then does not start).
    bool FormCreate();

    // Runs a go-to command line: the stored chart period, then the site,
    // airspace and chart it names; "-P" on the program's own command line
    // asks for the chart to be printed.
    void GotoCommand(const QString& text);
    // A command line handed over by a second instance: the window comes to
    // the front and runs it.
    void ReceiveHandOver(const QString& text);
    // Finds the site among the selector's items ignoring case and selects
    // (opens) it unless it is selected already; false when not found.
    bool SelectSiteByName(const QString& name);
    // The airspace tab with that caption (the first airspace's when empty).
    bool SelectAirspaceTabByName(const QString& name);
    // The chart tab with that caption, else the most recently used one.
    bool SelectChartTabByName(const QString& name);
    void SelectReportTab();

    // The status bar: see TStatusFields::SetStatus.
    void SetStatus(const QString& message, const QString& leftValue, TDateTime end = -1, TDateTime start = -1,
                   TDateTime date = -1, const QString& dateText = QStringLiteral("-"),
                   const QString& rightValue = QStringLiteral("-"));

    // TScreen
    void BeginBusy(const QString& message) override;
    void EndBusy() override;
    void SetProgress(int percent) override;
    void SetStatus(const QString& message) override;
    void ShowMessage(const QString& text, MessageKind kind = MessageKind::Plain) override;
    Answer Ask(const QString& question, Buttons buttons, const QString& caption = QString()) override;
    bool OpenInEditor(const QString& path) override;

    // The preferences dialog on that page (mainprefs.cpp); on OK the
    // settings are stored and put into effect.
    void ShowPreferences(int page);
    // TPreferencesHost
    QString CurrentMainLogDir() const override { return mainLogDir_; }
    void SetMainLogDir(const QString& dir) override;
    TProgramSettings& InUse() override { return programSettings_; }
    TMNRas* DialUp() override { return ras_; }
    TFtpByHttp* HttpClient() override;
    void FormatsChanged() override;
    bool PrintLandscape() const override;
    void SetPrintLandscape(bool landscape) override;

    // What the window holds, for its commands and its tests.
    const TMainActions& Actions() const { return actions_; }
    TStatusFields& StatusFields() { return *status_; }
    TStoredStatus* StoredStatus() { return storedStatus_.get(); }
    TSecure* Secure() const { return secure_.get(); }
    const TSiteList& Sites() const { return sites_; }
    // The open site, or null.
    TSite* Site() const { return site_.get(); }
    // The airspace whose tab is active, or null.
    TAirspace* CurrentAirspace() const;
    // The tab that shows the airspace of that index of the open site.
    QWidget* AirspaceTab(int index) const;
    const QString& MainLogDir() const { return mainLogDir_; }
    const QString& DropFolder() const { return dropFolder_; }
    const TDownloadSelection& DownloadRequest() const { return download_; }
    bool PrintRequested() const { return printRequest_; }
    bool Busy() const { return busy_; }
    bool Started() const { return started_; }
    // How often the idle update has run (a window at rest stops running it).
    int IdleUpdateCount() const { return idleUpdates_; }
    QTabWidget* PageControl1() const { return pageControl1_; }
    QTabWidget* PageControl2() const { return pageControl2_; }
    QWidget* TabSite() const { return tabSite_; }
    QTabBar* OverviewTabs() const { return tabOverview_; }
    TOverviewGridView* OverviewGrid() const { return grOverview_; }
    TReportGridView* ReportGrid() const { return grid_; }
    TChartFrm* ChartFrame() const { return chartFrm_; }
    TOverview* Overview() const { return overview_.get(); }
    // The download run kept for the program's life (null before the first
    // download) and whether one is under way.
    TDownloadRun* DownloadRun() const { return downloadRun_.get(); }
    bool Downloading() const { return downloading_; }

signals:
    // DeferredStart has run: commands handed over may now be run.
    void StartFinished();
    // The window was closed: the program ends.
    void Closed();
    // Help on that context is wanted (a dialog's Help button or F1).
    void HelpRequested(int context);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildClient();
    void ConnectCommands();
    void ApplySettings();
    void FormShow();
    void DeferredStart();
    // The site, airspace and chart the command line or the stored status
    // name.
    void OpenStartSite();
    void IdleUpdate();
    void CheckNewVersion();
    void FormClose();
    void FormDestroy();
    // --- the open site and its pages (mainsite.cpp)
    // Opens the site chosen in the selector.
    void SitesComboChange();
    // The selector shows no site (without opening or closing one).
    void DeselectSite();
    // Closes the open site: its tabs go, the airspace page control goes
    // back onto the hidden holder tab, the site tab becomes active and the
    // main page control is hidden.
    void FreeSite();
    // The site tab's caption and one tab per airspace.
    void AddSiteTabs();
    void PageControl1Change(QObject* sender);
    void PageControl2Change(QObject* sender);
    // As the active page of the main page control says: on an airspace
    // tab its airspace becomes current and its report is shown there; on
    // the site tab no airspace is current.
    void SelectAirspaceTab();
    // The airspace's report in the grid, its chart tabs, its period in the
    // date boxes.
    void PresentReport(TAirspace& airspace);
    // The report tab, then one tab per chart group of the airspace.
    void BuildChartTabs(const TAirspace& airspace);
    // The current airspace has a chart group of that name.
    bool ChartDefined(const QString& caption) const;
    int ChartTabIndex(const QString& caption) const;
    // The first chart tab of the airspace page control (as a program change).
    bool SelectFirstChartTab();
    int AirspaceIndexOfTab(const QWidget* page) const;
    // The overview of the open site for the active period tab.
    void ShowOverview();
    // The overview grid at the top of the site tab, as high as its rows.
    void FitOverview();
    void FitReportGrid();
    void tabOverviewChange(int index);
    void GrOverviewDblClick(int row);
    void GridSelectCell(int col, int row);
    void GridDblClick(int row);
    void GridMouseDown(const QPoint& pos);
    void ShowModelData1Click();
    // Batch and model commands of the report (mainbatch.cpp).
    void ConnectBatchCommands();
    // Enables them by the airspace shown and the report row selected.
    void UpdateBatchCommands(TAirspace* airspace);
    // The batch of the selected report row, as an index of the airspace's
    // batch list; -1 when a view or nothing is selected.
    int SelectedBatchIndex() const;
    void NewBatch1Click();
    void UpdateBatch1Click();
    void DeleteBatch1Click();
    void HistoricalBatch1Click();
    void SetBatchStart1Click();
    void ModelData1Click();
    void SaveAsModel1Click();
    // Site menu programs (mainprograms.cpp).
    void ConnectProgramCommands();
    // "Edit Site.ini..." shown while a site is open and Diag asks for it,
    // "Run Wendal..." while a site is open and the program exists.
    void UpdateProgramCommands(bool siteOpen);
    void Editsiteini1Click();
    void RunWendal981Click();
    // Site and Airspace menu commands (maincommands.cpp).
    void RestoreDefaults1Click();
    void SiteCopyData1Execute();
    void SaveData1Click();
    void Properties1Click();
    // File and Airspace menu commands that print or export (mainprint.cpp).
    void PrintReport1Click();
    void PrinterSetup1Click();
    void FileExport1Click();
    // The program's printer: one for the whole run, so that the set-up
    // chosen holds for every printout; made on first use.
    QPrinter& Printer();
    // The registered sites, read into the site selector.
    void LoadSiteList(const TProgramFolders& folders);
    // "[site folder/airspace]" of error-log entries, without the brackets.
    QString ErrorContext() const;
    bool SiteOpen() const;
    bool ChartVisible() const;
    void ApplyScreenFormats();

    void Preferences1Click();
    void ViewDownloadLog1Click();
    // --- the download (maindownload.cpp)
    // "Download data...": the site selection, then on OK the download.
    void FileDownload1Execute();
    // The download run in its window; the open site is closed first and
    // opened again afterwards.
    void DownloadData1Click();
    // The download the command line asked for (-D), then the program ends
    // when it said X.
    void RunRequestedDownload();
    void ToolsCSVEdExecute();
    void ResetToolbars1Click();
    void About1Click();
    // Add/Remove Sites, I2S and help (mainsitemgmt.cpp).
    void AddRemoveSite1Click();
    // The site selector read again after the registered sites changed.
    void RefreshSiteList();
    void I2S1Click();
    void Contents1Click();
    void Index1Click();
    void ToRptBtn1Click();
    // --- the chart frame (mainchart.cpp)
    void BuildChartFrame();
    void ConnectChartCommands();
    // Opens the chart group of the active chart tab in the frame there.
    void ShowChartGroup(const QString& caption);
    // The frame lets its chart set go and goes back to its hidden home.
    void HideChartFrame();
    void ChartCommand(const QString& name);
    // Prints the shown charts: onto the AutoPrinter when the program was
    // started to print, else through the print dialog.
    void PrintChart(bool automatic);
    void ChartEditClick();
    void ChartSaveClick();
    void ChartRestoreClick();

    TMainActions actions_;
    TStatusFields* status_ = nullptr;
    TWindowState windowState_;

    QWidget* panel1_ = nullptr;
    QLabel* bigLabel_ = nullptr;
    QTabWidget* pageControl1_ = nullptr;
    QWidget* tabSite_ = nullptr;
    QTabBar* tabOverview_ = nullptr;
    TOverviewGridView* grOverview_ = nullptr;
    QLabel* newsLabel_ = nullptr;
    QWidget* tabAS1_ = nullptr;
    QTabWidget* pageControl2_ = nullptr;
    QWidget* tabReport_ = nullptr;
    TReportGridView* grid_ = nullptr;
    QWidget* tabChart1_ = nullptr;
    TChartFrm* chartFrm_ = nullptr;
    // One tab per airspace of the open site, in the site's order.
    std::vector<QWidget*> airspaceTabs_;
    QTimer* timer1_ = nullptr;

    std::unique_ptr<TIniReg> settings_;
    TProgramSettings programSettings_;
    std::unique_ptr<TErrorLog> errorLog_;
    std::unique_ptr<TStoredStatus> storedStatus_;
    std::unique_ptr<TIniFile> templates_;
    // Shared templates of an earlier main logging directory, kept while an
    // open site may still read them.
    std::vector<std::unique_ptr<TIniFile>> retiredTemplates_;
    TMNRas* ras_ = nullptr;  // the dial-up connection, a child of the window
    std::unique_ptr<TEvalState> evalState_;
    std::unique_ptr<TSecure> secure_;
    std::unique_ptr<QPrinter> printer_;
    // The registered sites, in the selector's order.
    TSiteList sites_;
    std::unique_ptr<TSite> site_;
    std::unique_ptr<TOverview> overview_;
    // The batch row selected last (0 the newest), -1 for none.
    int selectedBatch_ = -1;
    // The batch and model dialogs, made at their first use; the batch
    // dialog keeps its dates from one use to the next.
    TNewBatchDlg* newBatchDlg_ = nullptr;
    TBatchStartDlg* batchStartDlg_ = nullptr;
    TImportModelDlg* importModelDlg_ = nullptr;

    QString mainLogDir_;
    QString dropFolder_;
    QString tempFolder_;
    QString csvEditor_;
    TDownloadSelection download_;
    bool printRequest_ = false;
    bool suppressPageChange_ = false;
    bool created_ = false;
    bool shown_ = false;
    bool started_ = false;
    bool closing_ = false;
    bool busy_ = false;
    bool versionChecked_ = false;
    int idleUpdates_ = 0;
    // The download's HTTP client and run, made at the first download; the
    // run refers to the client, so it goes first.
    std::unique_ptr<TFtpByHttp> http_;
    std::unique_ptr<TDownloadRun> downloadRun_;
    bool downloading_ = false;
    bool downloadQueued_ = false;
};

}  // namespace faldmark
