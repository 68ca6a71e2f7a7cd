// The program's dialogs as they first open: each title fits its title bar
// and names the program once (the window system adds the name).  The
// export dialog, the properties editor and the preferences are checked
// where their tests open them from the menu.
#include <QDialog>

#include "charts/chartedit.h"
#include "commands/batchdlg.h"
#include "commands/importmodeldlg.h"
#include "download/selectdownloadsitesdlg.h"
#include "guifixture.h"
#include "shell/aboutdlg.h"
#include "shell/helpwindow.h"
#include "shell/prefsdlg.h"
#include "sites/addsiteform.h"
#include "sites/i2sform.h"

using namespace faldmark;

using DialogsTest = GuiTest;

TEST_F(DialogsTest, EachTitleFitsAndNamesTheProgramOnce) {
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TSelectDownloadSitesDlg>());
    dialogs.push_back(std::make_unique<TImportModelDlg>());
    dialogs.push_back(std::make_unique<TNewBatchDlg>());
    dialogs.push_back(std::make_unique<TBatchStartDlg>());
    dialogs.push_back(std::make_unique<TChartEditDlg>(TChartEditFields(), true));
    dialogs.push_back(std::make_unique<TPrefsDlg>());
    dialogs.push_back(std::make_unique<TAboutDlg>());
    dialogs.push_back(std::make_unique<TAddSiteForm>(logDir));
    dialogs.push_back(std::make_unique<TFrmI2S>(logDir));
    dialogs.push_back(std::make_unique<THelpWindow>(THelpBook::Installed()));
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        Run(20);
        ExpectTitleFits(dialog.get());
        dialog->hide();
    }
}
