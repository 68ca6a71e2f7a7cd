// The main window's preferences: the dialog, and what the window changes
// when the user says OK (the main logging directory's shared templates, the
// screen formats).
#include "airspace/overview.h"
#include "commands/outsideprograms.h"
#include "download/ftpbyhttp.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "shell/main.h"
#include "shell/overviewgrid.h"
#include "shell/prefsdlg.h"
#include "shell/reportgrid.h"

namespace faldmark {

void TForm1::Preferences1Click() { ShowPreferences(TPrefsDlg::General); }

void TForm1::ShowPreferences(int page) {
    TPrefsDlg dlg(this);
    connect(&dlg, &TPrefsDlg::HelpRequested, this, &TForm1::HelpRequested);
    dlg.Load(LoadPreferences(*settings_, *this));
    dlg.ShowPage(static_cast<TPrefsDlg::Page>(page));
    if (dlg.exec() != QDialog::Accepted) return;
    try {
        SavePreferences(dlg.Values(), dlg.LogTimeChanged(), *settings_, *this);
        csvEditor_ = FindProgram(programSettings_.CsvEditor);
        actions_.ToolsCSVEd->setEnabled(!csvEditor_.isEmpty());
    } catch (const Error& e) {
        ShowMessage(e.Message(), MessageKind::Warning);
    }
}

void TForm1::SetMainLogDir(const QString& dir) {
    mainLogDir_ = dir;
    // The open site reads the templates it was opened with until it closes.
    if (templates_) retiredTemplates_.push_back(std::move(templates_));
    const QString file = dir + QStringLiteral("qkt.dat");
    if (FileExists(file)) templates_ = std::make_unique<TIniFile>(file);
}

TFtpByHttp* TForm1::HttpClient() { return findChild<TFtpByHttp*>(); }

void TForm1::FormatsChanged() {
    ApplyScreenFormats();
    // The grids show their figures and dates in the formats now on screen.
    if (TAirspace* airspace = grid_->Airspace()) grid_->ShowReport(airspace);
    if (site_ && grOverview_->columnCount() > 0) grOverview_->ShowOverview(*overview_);
}

}  // namespace faldmark
