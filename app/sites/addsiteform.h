// TAddSiteForm, "Add/Remove Sites": registers site folders and forgets
// them.  "Current Sites" lists the registered site folders, "Available
// Sites" the candidate folders of the folder located in the tree (sub-folders
// holding a site.ini, never bin).  The tree shows the home folder's folders,
// or the whole file system when the main logging directory lies outside it.  The main window reads Changed and Folder
// afterwards to refresh its site list.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/registryfile.h"

class QFileSystemModel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;

namespace faldmark {

class TAddSiteForm : public QDialog {
    Q_OBJECT
public:
    TAddSiteForm(const QString& mainLogDir, const RegistryFile& registry = RegistryFile(), QWidget* parent = nullptr);

    // The folder located in the tree (the main logging directory at first).
    QString Folder;
    // The registered sites changed, or another folder was located.
    bool Changed = false;

    QListWidget* SitesListBox() const { return sitesListBox_; }
    QListWidget* AddSiteListBox() const { return addSiteListBox_; }
    QTreeView* FolderTree() const { return stvFLD_; }
    // Locates a folder as a click in the tree does.
    void LocateFolder(const QString& folder);

    // The buttons' handlers.
    void AddSiteBtnClick();
    void ButtAddAllClick();
    void RemoveSiteBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillCandidates();
    void ShowLocatedFolder();
    void UpdateButtons();
    // Registers the selected candidate, or asks for a new site's name when
    // none is selected; false when nothing was added.
    bool AddSelected();
    void AddCurrent(const QString& folder);

    QString mainLogDir_;
    // The folder the tree is to show while it reads its folders.
    QString shownFolder_;
    RegistryFile registry_;
    QListWidget* sitesListBox_ = nullptr;
    QListWidget* addSiteListBox_ = nullptr;
    QTreeView* stvFLD_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QPushButton* addSiteBtn_ = nullptr;
    QPushButton* removeSiteBtn_ = nullptr;
    QPushButton* buttAddAll_ = nullptr;
};

}  // namespace faldmark
