/*
 * A dialog for registering and removing site folders. The upper list shows the registered sites;
 * the lower one shows the candidates CandidateSites finds in the folder picked in the tree, which
 * starts at the main logging directory. Adding goes through AddSiteFolder for a candidate, or
 * AddNewSite for a typed name, and puts the folder in the registered list. Removing calls
 * RemoveSite and refills the candidates. Changed records whether anything was added, removed or
 * another folder was picked, and Folder holds the folder whose candidates are shown.
 */
#include "sites/addsiteform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/error.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "sites/sitemanager.h"

namespace faldmark {
namespace {

// Each entry shows its folder's name with one capital; the full path is
// the entry's data and its tool tip.
void InsertSorted(QListWidget* list, const QString& folder) {
    // A linear scan by full path, compared case-sensitively, keeps each list ordered by path
    // rather than by the capitalised name shown.
    int row = 0;
    while (row < list->count() && list->item(row)->data(Qt::UserRole).toString() < folder) ++row;
    auto* item = new QListWidgetItem(Capitalise(FolderName(folder)));
    item->setData(Qt::UserRole, folder);
    item->setToolTip(folder);
    list->insertItem(row, item);
}

// A null item gives an empty path.
QString PathOf(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toString() : QString(); }

QListWidget* MakeList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

TAddSiteForm::TAddSiteForm(const QString& mainLogDir, const RegistryFile& registry, QWidget* parent)
    : QDialog(parent), mainLogDir_(WithSlash(mainLogDir)), registry_(registry) {
    setObjectName(QStringLiteral("TAddSiteForm"));
    setWindowTitle(QStringLiteral("Add/Remove Sites"));
    resize(720, 460);

    sitesListBox_ = MakeList(this, "SitesListBox");
    addSiteListBox_ = MakeList(this, "AddSiteListBox");

    folders_ = new QFileSystemModel(this);
    // Only folders, so the tree never lists files.
    folders_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::homePath());
    stvFLD_ = new QTreeView(this);
    stvFLD_->setObjectName(QStringLiteral("stvFLD"));
    stvFLD_->setModel(folders_);
    stvFLD_->setRootIndex(folders_->index(QDir::homePath()));
    // Only the name column stays; the size, type and date columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column) stvFLD_->hideColumn(column);
    stvFLD_->header()->hide();

    addSiteBtn_ = new QPushButton(QStringLiteral("Add Site..."), this);
    addSiteBtn_->setObjectName(QStringLiteral("AddSiteBtn"));
    removeSiteBtn_ = new QPushButton(QStringLiteral("Remove Site ..."), this);
    removeSiteBtn_->setObjectName(QStringLiteral("RemoveSiteBtn"));
    buttAddAll_ = new QPushButton(QStringLiteral("Add All"), this);
    buttAddAll_->setObjectName(QStringLiteral("ButtAddAll"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));

    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("Current Sites"), this));
    lists->addWidget(sitesListBox_, 1);
    lists->addWidget(new QLabel(QStringLiteral("Available Sites"), this));
    lists->addWidget(addSiteListBox_, 1);
    auto* tree = new QVBoxLayout;
    tree->addWidget(new QLabel(QStringLiteral("LocateSites"), this));
    tree->addWidget(stvFLD_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addSiteBtn_);
    buttons->addWidget(removeSiteBtn_);
    buttons->addWidget(buttAddAll_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* columns = new QHBoxLayout;
    columns->addLayout(lists, 1);
    columns->addLayout(tree, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(addSiteBtn_, &QPushButton::clicked, this, &TAddSiteForm::AddSiteBtnClick);
    connect(removeSiteBtn_, &QPushButton::clicked, this, &TAddSiteForm::RemoveSiteBtnClick);
    connect(buttAddAll_, &QPushButton::clicked, this, &TAddSiteForm::ButtAddAllClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(addSiteListBox_, &QListWidget::itemDoubleClicked, this, [this] { AddSiteBtnClick(); });
    connect(sitesListBox_, &QListWidget::itemSelectionChanged, this, &TAddSiteForm::UpdateButtons);
    // A folder's rows come in after it is told to be read: show the located
    // folder once they are there.
    connect(folders_, &QFileSystemModel::directoryLoaded, this,
            [this] { QTimer::singleShot(50, this, &TAddSiteForm::ShowLocatedFolder); });
    // This fires only for the user's picks: FormShow and ShowLocatedFolder block the selection
    // model's signals while they move the current index.
    connect(stvFLD_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) LocateFolder(folders_->filePath(current));
            });
    UpdateButtons();
}

// FormShow runs on every show, so reopening the dialog rereads the registered sites and takes the
// tree back to the main logging directory.
void TAddSiteForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TAddSiteForm::FormShow() {
    Changed = false;
    Folder = mainLogDir_;
    {
        // Showing the folder is no change of folder.  The tree shows the
        // home folder's folders; a main logging directory elsewhere (another
        // disk, a share) is shown from the file system's root.
        QSignalBlocker quiet(stvFLD_->selectionModel());
        const QString home = QDir::cleanPath(QDir::homePath());
        const QString located = QDir::cleanPath(Folder);
        // With home "/home/user", "/home/user/Faldmark/Data" roots the tree at home and
        // "/mnt/share/Data" roots it at "/". "/home/username" does not match either, because the
        // test adds a slash.
        const QString root = located == home || located.startsWith(home + u'/') ? home : QDir::rootPath();
        folders_->setRootPath(root);
        stvFLD_->setRootIndex(folders_->index(root));
        // While shownFolder_ is set, each later directoryLoaded shows this folder again.
        shownFolder_ = located;
        ShowLocatedFolder();
    }
    sitesListBox_->clear();
    for (const QString& folder : RegisteredSiteFolders(registry_)) InsertSorted(sitesListBox_, folder);
    // Candidates come after the registered list, because FillCandidates passes that list's paths
    // to CandidateSites.
    FillCandidates();
    UpdateButtons();
}

// The tree reads its folders in the background: the located folder is
// shown again each time a folder on its way has been read, until the user
// picks another.
void TAddSiteForm::ShowLocatedFolder() {
    if (shownFolder_.isEmpty()) return;
    const QModelIndex index = folders_->index(shownFolder_);
    // The model may not have read this far yet; the next directoryLoaded tries again.
    if (!index.isValid()) return;
    // Opening the folders on the way makes the tree read them.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) stvFLD_->expand(up);
    QSignalBlocker quiet(stvFLD_->selectionModel());
    stvFLD_->setCurrentIndex(index);
    stvFLD_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TAddSiteForm::LocateFolder(const QString& folder) {
    // Clearing shownFolder_ stops background loads from pulling the selection back to the main
    // logging directory.
    shownFolder_.clear();
    // Folder keeps ending in "/", as mainLogDir_ does.
    Folder = WithSlash(folder);
    FillCandidates();
    Changed = true;
}

void TAddSiteForm::FillCandidates() {
    QStringList current;
    for (int row = 0; row < sitesListBox_->count(); ++row) current << PathOf(sitesListBox_->item(row));
    addSiteListBox_->clear();
    for (const QString& folder : CandidateSites(Folder, current)) InsertSorted(addSiteListBox_, folder);
}

void TAddSiteForm::UpdateButtons() {
    // "Add Site..." always works: without a candidate it asks for a name.
    removeSiteBtn_->setEnabled(sitesListBox_->currentItem() && sitesListBox_->currentItem()->isSelected());
    buttAddAll_->setEnabled(true);
}

void TAddSiteForm::AddCurrent(const QString& folder) {
    // A folder already listed, compared by exact path, is not added twice.
    for (int row = 0; row < sitesListBox_->count(); ++row)
        if (PathOf(sitesListBox_->item(row)) == folder) return;
    InsertSorted(sitesListBox_, folder);
}

bool TAddSiteForm::AddSelected() {
    QListWidgetItem* candidate = addSiteListBox_->currentItem();
    // An unselected current item counts as no candidate, which leads to asking for a name.
    if (candidate && !candidate->isSelected()) candidate = nullptr;
    try {
        if (!candidate) {
            const QString suggestion = QStringLiteral("SiteName");
            bool ok = false;
            const QString answer = QInputDialog::getText(this, QStringLiteral("New Site ID"),
                                                         QStringLiteral("Enter Site Name"), QLineEdit::Normal,
                                                         suggestion, &ok);
            // Cancel, or the unchanged suggestion "SiteName", adds nothing and returns false,
            // which also stops Add All.
            if (!ok || answer == suggestion) return false;
            // The new site is given mainLogDir_, not the folder the tree shows.
            const TAddedSite site = AddNewSite(mainLogDir_, answer.trimmed(), registry_);
            AddCurrent(site.Folder());
        } else {
            const TAddedSite site = AddSiteFolder(PathOf(candidate), registry_);
            // The candidate leaves the lower list only after AddSiteFolder has succeeded; an Error
            // leaves both lists as they were.
            delete addSiteListBox_->takeItem(addSiteListBox_->row(candidate));
            AddCurrent(site.Folder());
        }
    } catch (const Error& e) {
        // An Error is shown as a warning and reported as false instead of being passed on.
        Screen().ShowMessage(e.Message(), TScreen::MessageKind::Warning);
        return false;
    }
    Changed = true;
    return true;
}

void TAddSiteForm::AddSiteBtnClick() { AddSelected(); }

void TAddSiteForm::ButtAddAllClick() {
    while (addSiteListBox_->count() > 0) {
        // Each success deletes row 0, so the next candidate moves up: three addable candidates
        // take three rounds.
        addSiteListBox_->setCurrentRow(0);
        // A candidate that cannot be added stops the round, so that it is
        // not tried for ever.
        if (!AddSelected()) break;
    }
}

void TAddSiteForm::RemoveSiteBtnClick() {
    QListWidgetItem* item = sitesListBox_->currentItem();
    if (!item || !item->isSelected()) return;
    const QString folder = PathOf(item);
    // The entry leaves the list before FillCandidates, so its folder can show up again as a
    // candidate.
    delete sitesListBox_->takeItem(sitesListBox_->row(item));
    FillCandidates();
    // RemoveSite is given the folder's name, not its path.
    RemoveSite(FolderName(folder), registry_);
    Changed = true;
    UpdateButtons();
}

}  // namespace faldmark
