// The main window's commands: its menus, the report grid's pop-up menu and
// the tool bars "Site" and "ChartOps", with their captions.  Each action is
// named after its handler (FileExit1, SiteCopyData1, ...).  Commands whose
// work is not there yet are created disabled.
#pragma once

#include <QList>

class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;

namespace faldmark {

struct TMainActions {
    // File
    QAction* AddRemoveSite1 = nullptr;
    QAction* FileDownload1 = nullptr;
    QAction* ViewDownloadLog1 = nullptr;
    QAction* FileExport1 = nullptr;
    QAction* PrinterSetup1 = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* FileExit1 = nullptr;
    // Site
    QAction* RestoreDefaults1 = nullptr;
    QAction* Editsiteini1 = nullptr;
    QAction* RunWendal981 = nullptr;
    QAction* SiteCopyData1 = nullptr;
    // Airspace
    QAction* SaveData1 = nullptr;
    QAction* PrintReport1 = nullptr;
    QAction* NewBatch1 = nullptr;
    QAction* UpdateBatch1 = nullptr;
    QAction* DeleteBatch1 = nullptr;
    QAction* HistoricalBatch1 = nullptr;
    QAction* Properties1 = nullptr;
    // Tools
    QAction* ToolsCSVEd = nullptr;
    QAction* ResetToolbars1 = nullptr;
    // Help
    QAction* Contents1 = nullptr;
    QAction* Index1 = nullptr;
    QAction* I2S1 = nullptr;
    QAction* About1 = nullptr;
    // Report grid pop-up menu
    QAction* SetBatchStart1 = nullptr;
    QAction* ModelData1 = nullptr;
    QAction* ShowModelData1 = nullptr;
    QAction* SaveAsModel1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Update1 = nullptr;
    // Chart bar: the report button and the chart frame's commands
    QAction* ToRptBtn1 = nullptr;
    QList<QAction*> ChartCommands;
    // The axis buttons (one exclusive group) and the chart-edit menu.
    QAction* LAxisBtn = nullptr;
    QAction* RAxisBtn = nullptr;
    QAction* ChartEdit = nullptr;
    QAction* ChartSave = nullptr;
    QAction* ChartRestore = nullptr;
    QMenu* ChartEditMenu = nullptr;
    // The chart command of that name (FastBack, ...), or null.
    QAction* ChartCommand(const QString& name) const;

    QMenu* FileMenu = nullptr;
    QMenu* SiteMenu = nullptr;
    QMenu* AirspaceMenu = nullptr;
    QMenu* ToolsMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QMenu* GridPopup = nullptr;

    QToolBar* SiteBar = nullptr;
    QToolBar* ChartOps = nullptr;
    QComboBox* SitesCombo = nullptr;

    // Creates every action, the menu bar, the pop-up menu and both bars on
    // the window.
    void Build(QMainWindow* window);
};

}  // namespace faldmark
