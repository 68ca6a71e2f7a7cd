// The Site menu's commands that hand the open site to other programs: its
// site.ini to the desktop's text editor, its site file to the LAN
// interface program.
#include <QAction>

#include "platform/files.h"
#include "shell/main.h"
#include "sites/site.h"

namespace faldmark {

namespace {

void Offer(QAction* action, bool on) {
    if (action->isVisible() != on) action->setVisible(on);
    if (action->isEnabled() != on) action->setEnabled(on);
}

}  // namespace

void TForm1::ConnectProgramCommands() {
    connect(actions_.Editsiteini1, &QAction::triggered, this, &TForm1::Editsiteini1Click);
    connect(actions_.RunWendal981, &QAction::triggered, this, &TForm1::RunWendal981Click);
}

void TForm1::UpdateProgramCommands(bool siteOpen) {
    Offer(actions_.Editsiteini1, siteOpen && (programSettings_.Diag & TProgramSettings::kDiagEditSiteIni) != 0);
    Offer(actions_.RunWendal981, siteOpen && FileExists(programSettings_.WendalExe));
}

// Started without waiting; a program that does not start is not reported.
void TForm1::Editsiteini1Click() {
    if (site_) site_->EditSiteIni();
}

void TForm1::RunWendal981Click() {
    if (site_) site_->RunWendal();
}

}  // namespace faldmark
