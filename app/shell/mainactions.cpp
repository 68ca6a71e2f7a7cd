/*
 * Creates the main window's commands as QActions owned by the window, then hangs them on the menu
 * bar, the report grid's pop-up menu and the two tool bars. The action pointers in TMainActions
 * stay null until Build runs, so handlers can be connected only after it. The chart commands come
 * from a table, and their object names are the keys that ChartCommand and ChartBarIcon look them
 * up by. An action placed in several menus or bars is one object, so enabling or hiding it shows
 * everywhere at once.
 */
#include "shell/mainactions.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "shell/charticons.h"

namespace faldmark {
namespace {

// The window is the parent, so each action is deleted with it. The object name makes the action
// findable by name. Actions start disabled unless the caller passes true, and stay so until
// something enables them.
QAction* Make(QMainWindow* w, const char* name, const QString& caption, bool enabled = false) {
    auto* a = new QAction(caption, w);
    a->setObjectName(QLatin1String(name));
    a->setEnabled(enabled);
    return a;
}

// The name is the action's object name and its lookup key. The caption is what a menu lists. The
// hint becomes the tooltip on the chart bar.
struct ChartCommandText {
    const char* name;
    const char* caption;
    const char* hint;
};

// The chart frame's commands on the chart bar.
const ChartCommandText kChartCommands[] = {
    {"FastBack", "FastBack", "One Screen Earlier"},   {"SlowBack", "SlowBack", "One Day Earlier"},
    {"SlowFwd", "SlowFwd", "One Day Later"},          {"FastFwd", "FastFwd", "One Screen Later"},
    {"XZoomIn", "XZoomIn", "Zoom In (Date Axis)"},    {"XZoomOut", "XZoomOut", "Zoom Out (Date Axis)"},
    {"YUp", "YUp", "Shift Up (Y-Axis)"},              {"YDown", "YDown", "Shift Down (Y-Axis)"},
    {"YZoomIn", "YZoomIn", "Zoom In (Y-Axis)"},       {"YZoomOut", "YZoomOut", "Zoom Out (Y-Axis)"},
    {"ToSingle", "ToSingle", "Toggle Single/Multi-Chart"}, {"CopyChart", "CopyChart", "Copy Chart"},
    {"PrintChart", "Print Chart...", "Print Chart"},
};

}  // namespace

void TMainActions::Build(QMainWindow* w) {
    AddRemoveSite1 = Make(w, "AddRemoveSite1", QStringLiteral("Add/Re&move Site..."), true);
    FileDownload1 = Make(w, "FileDownload1", QStringLiteral("&Download data..."));
    ViewDownloadLog1 = Make(w, "ViewDownloadLog1", QStringLiteral("View Download &Log..."), true);
    FileExport1 = Make(w, "FileExport1", QStringLiteral("&Export Data ..."));
    PrinterSetup1 = Make(w, "PrinterSetup1", QStringLiteral("&Printer Setup ..."));
    Preferences1 = Make(w, "Preferences1", QStringLiteral("Preferen&ces ..."), true);
    FileExit1 = Make(w, "FileExit1", QStringLiteral("E&xit"), true);

    RestoreDefaults1 = Make(w, "RestoreDefaults1", QStringLiteral("&Restore Defaults"));
    Editsiteini1 = Make(w, "Editsiteini1", QStringLiteral("Edit Site.&ini..."));
    RunWendal981 = Make(w, "RunWendal981", QStringLiteral("Run &Wendal..."));
    SiteCopyData1 = Make(w, "SiteCopyData1", QStringLiteral("Copy Report"));
    // Ctrl+C copies the report, and the chart's copy takes Ctrl+Shift+C: Qt treats one sequence on
    // two enabled window actions as ambiguous and fires neither.
    SiteCopyData1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));

    SaveData1 = Make(w, "SaveData1", QStringLiteral("&Save Data ..."));
    PrintReport1 = Make(w, "PrintReport1", QStringLiteral("Print &Report ..."));
    NewBatch1 = Make(w, "NewBatch1", QStringLiteral("&Define Batch..."));
    UpdateBatch1 = Make(w, "UpdateBatch1", QStringLiteral("&Update Batch"));
    DeleteBatch1 = Make(w, "DeleteBatch1", QStringLiteral("De&lete Batch"));
    HistoricalBatch1 = Make(w, "HistoricalBatch1", QStringLiteral("Sho&w Batches"));
    // Checkable, so each trigger flips its check mark alongside the airspace's own toggle in
    // HistoricalBatch1Click.
    HistoricalBatch1->setCheckable(true);
    Properties1 = Make(w, "Properties1", QStringLiteral("&Properties"));

    ToolsCSVEd = Make(w, "ToolsCSVEd", QStringLiteral("CS&V Editor..."));
    ResetToolbars1 = Make(w, "ResetToolbars1", QStringLiteral("Reset &Toolbars"), true);

    Contents1 = Make(w, "Contents1", QStringLiteral("&Contents"), true);
    Index1 = Make(w, "Index1", QStringLiteral("&Index"), true);
    I2S1 = Make(w, "I2S1", QStringLiteral("I&2S"), true);
    // Made enabled but hidden: it stays off the Help menu until something calls setVisible(true).
    I2S1->setVisible(false);
    About1 = Make(w, "About1", QStringLiteral("&About..."), true);

    SetBatchStart1 = Make(w, "SetBatchStart1", QStringLiteral("Set Batch Start ..."));
    ModelData1 = Make(w, "ModelData1", QStringLiteral("Model Data..."));
    ShowModelData1 = Make(w, "ShowModelData1", QStringLiteral("Show Model Data..."));
    ShowModelData1->setCheckable(true);
    SaveAsModel1 = Make(w, "SaveAsModel1", QStringLiteral("Save As Model..."));
    Delete1 = Make(w, "Delete1", QStringLiteral("Delete"));
    Update1 = Make(w, "Update1", QStringLiteral("Update"));

    ToRptBtn1 = Make(w, "ToRptBtn1", QStringLiteral("Report"));
    ToRptBtn1->setToolTip(QStringLiteral("Show the report"));
    // One action per table entry, 13 in all, kept in table order; that order is the order on the
    // chart bar below.
    for (const ChartCommandText& c : kChartCommands) {
        QAction* a = Make(w, c.name, QLatin1String(c.caption));
        a->setToolTip(QLatin1String(c.hint));
        ChartCommands << a;
    }
    // Works only after the loop has filled ChartCommands; before it, ChartCommand returns null and
    // this call would dereference it.
    ChartCommand(QStringLiteral("CopyChart"))->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    ChartCommand(QStringLiteral("PrintChart"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The left-axis button starts enabled, the right one disabled.
    LAxisBtn = Make(w, "LAxisBtn", QStringLiteral("LAxisSel"), true);
    LAxisBtn->setToolTip(QStringLiteral("Select Left Axis"));
    RAxisBtn = Make(w, "RAxisBtn", QStringLiteral("RAxisSel"));
    RAxisBtn->setToolTip(QStringLiteral("Select Right Axis"));
    // A QActionGroup is exclusive by default, so checking one axis button unchecks the other.
    auto* axes = new QActionGroup(w);
    for (QAction* a : {LAxisBtn, RAxisBtn}) {
        a->setCheckable(true);
        axes->addAction(a);
    }
    // The left axis starts checked, so the group has a selection from the start.
    LAxisBtn->setChecked(true);
    ChartEdit = Make(w, "ChartEdit", QStringLiteral("Edit Chart..."));
    ChartSave = Make(w, "ChartSave", QStringLiteral("Save Chart"));
    ChartRestore = Make(w, "ChartRestore", QStringLiteral("Restore Chart"));
    // The chart-edit menu goes on no bar; it is only created here and owned by the window.
    ChartEditMenu = new QMenu(w);
    ChartEditMenu->setObjectName(QStringLiteral("ChartEditMenu"));
    ChartEditMenu->addActions({ChartEdit, ChartSave, ChartRestore});

    // QMainWindow::menuBar creates the bar on its first call.
    QMenuBar* bar = w->menuBar();
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("File1"));
    FileMenu->addAction(AddRemoveSite1);
    FileMenu->addSeparator();
    FileMenu->addAction(FileDownload1);
    FileMenu->addAction(ViewDownloadLog1);
    FileMenu->addSeparator();
    FileMenu->addAction(FileExport1);
    FileMenu->addAction(PrinterSetup1);
    FileMenu->addSeparator();
    FileMenu->addAction(Preferences1);
    FileMenu->addSeparator();
    FileMenu->addAction(FileExit1);

    SiteMenu = bar->addMenu(QStringLiteral("&Site"));
    SiteMenu->setObjectName(QStringLiteral("Site1"));
    SiteMenu->addAction(RestoreDefaults1);
    SiteMenu->addAction(Editsiteini1);
    SiteMenu->addAction(RunWendal981);
    SiteMenu->addSeparator();
    SiteMenu->addAction(SiteCopyData1);

    AirspaceMenu = bar->addMenu(QStringLiteral("&Airspace"));
    AirspaceMenu->setObjectName(QStringLiteral("Airspace1"));
    AirspaceMenu->addAction(SaveData1);
    AirspaceMenu->addAction(PrintReport1);
    AirspaceMenu->addSeparator();
    AirspaceMenu->addAction(NewBatch1);
    AirspaceMenu->addAction(UpdateBatch1);
    AirspaceMenu->addAction(DeleteBatch1);
    AirspaceMenu->addAction(HistoricalBatch1);
    AirspaceMenu->addSeparator();
    AirspaceMenu->addAction(Properties1);

    ToolsMenu = bar->addMenu(QStringLiteral("&Tools"));
    ToolsMenu->setObjectName(QStringLiteral("Tools1"));
    ToolsMenu->addAction(ToolsCSVEd);
    ToolsMenu->addSeparator();
    ToolsMenu->addAction(ResetToolbars1);

    HelpMenu = bar->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("Help1"));
    HelpMenu->addAction(Contents1);
    HelpMenu->addAction(Index1);
    HelpMenu->addSeparator();
    HelpMenu->addAction(I2S1);
    HelpMenu->addSeparator();
    HelpMenu->addAction(About1);

    GridPopup = new QMenu(w);
    GridPopup->setObjectName(QStringLiteral("GridPopup"));
    GridPopup->addAction(SetBatchStart1);
    GridPopup->addAction(ModelData1);
    GridPopup->addAction(ShowModelData1);
    GridPopup->addSeparator();
    GridPopup->addAction(SaveAsModel1);
    GridPopup->addAction(Delete1);
    GridPopup->addAction(Update1);

    SiteBar = w->addToolBar(QStringLiteral("Site"));
    // A tool bar needs an object name for QMainWindow::saveState to record its place.
    SiteBar->setObjectName(QStringLiteral("Site"));
    SitesCombo = new QComboBox(SiteBar);
    SitesCombo->setObjectName(QStringLiteral("SitesCombo"));
    // A fixed width keeps the bar from resizing as the listed site names change.
    SitesCombo->setFixedWidth(123);
    SitesCombo->setToolTip(QStringLiteral("Site"));
    SiteBar->addWidget(SitesCombo);
    // These are the same action objects as in the File and Site menus, so their enabled state
    // matches in both places.
    SiteBar->addAction(FileDownload1);
    SiteBar->addAction(RunWendal981);
    SiteBar->addAction(FileExit1);

    ChartOps = w->addToolBar(QStringLiteral("Chart"));
    ChartOps->setObjectName(QStringLiteral("ChartOps"));
    // Pictures on the bar, the hints as their tooltips; the captions stay
    // the actions' names wherever a menu lists them.
    ChartOps->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A copy, so the three extra buttons get icons without joining ChartCommands.
    QList<QAction*> pictured = ChartCommands;
    pictured << ToRptBtn1 << LAxisBtn << RAxisBtn;
    for (QAction* a : pictured) a->setIcon(ChartBarIcon(a->objectName()));
    ChartOps->addAction(ToRptBtn1);
    ChartOps->addSeparator();
    // The axis buttons go right after YZoomOut, giving FastBack … YZoomIn, YZoomOut, LAxisSel,
    // RAxisSel, ToSingle, CopyChart, Print Chart.
    for (QAction* a : ChartCommands) {
        ChartOps->addAction(a);
        if (a->objectName() == QStringLiteral("YZoomOut")) {
            ChartOps->addAction(LAxisBtn);
            ChartOps->addAction(RAxisBtn);
        }
    }
}

// A linear search by object name; it returns null for an unknown name or before Build has run.
QAction* TMainActions::ChartCommand(const QString& name) const {
    for (QAction* a : ChartCommands)
        if (a->objectName() == name) return a;
    return nullptr;
}

}  // namespace faldmark
