// The main window's Add/Remove Sites, I2S and help commands, and the site
// list refresh after the sites changed.
#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

#include "platform/folders.h"
#include "platform/inireg.h"
#include "shell/aboutdlg.h"
#include "shell/helpbook.h"
#include "shell/helpwindow.h"
#include "shell/main.h"
#include "shell/mainstatus.h"
#include "sites/addsiteform.h"
#include "sites/i2sform.h"

namespace faldmark {

void TForm1::AddRemoveSite1Click() {
    TAddSiteForm form(mainLogDir_, RegistryFile(), this);
    form.exec();
    if (!form.Changed) return;
    settings_->WriteString(QStringLiteral("SitesFolder"), form.Folder);
    RefreshSiteList();
}

void TForm1::RefreshSiteList() {
    QComboBox* combo = actions_.SitesCombo;
    const int index = combo->currentIndex();
    const QString before = index >= 0 && index < static_cast<int>(sites_.size())
                               ? sites_[static_cast<size_t>(index)]->Name
                               : QString();
    LoadSiteList(TProgramFolders{mainLogDir_, dropFolder_, ProgramDataFolder()});
    const TRegSite* again = before.isEmpty() ? nullptr : FindSite(sites_, before);

    if (sites_.size() == 1 && (before.isEmpty() || sites_[0]->Name.compare(before, Qt::CaseInsensitive) != 0)) {
        // The one site left is opened.
        combo->setCurrentIndex(0);
    } else if (!again) {
        DeselectSite();
        pageControl1_->hide();
        FreeSite();
        status_->Clear();
    } else {
        // Still registered: chosen again without opening it anew.
        QSignalBlocker quiet(combo);
        for (int i = 0; i < static_cast<int>(sites_.size()); ++i)
            if (sites_[static_cast<size_t>(i)].get() == again) combo->setCurrentIndex(i);
    }
}

void TForm1::I2S1Click() {
    TFrmI2S form(mainLogDir_, RegistryFile(), this);
    form.exec();
}

void TForm1::Contents1Click() { ShowHelpContext(THelpBook::kContents); }

void TForm1::Index1Click() { ShowHelpIndex(); }

void TForm1::About1Click() {
    TAboutDlg about(this);
    about.exec();
}

}  // namespace faldmark
