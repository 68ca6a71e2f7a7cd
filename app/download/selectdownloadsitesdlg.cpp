/*
 * Builds and runs the site selection dialog. Fill adds one checkable row per site and keeps the
 * site pointers in the same order. Select All and Select None set every tick. accept writes the
 * ticks back into the sites before closing. SelectDownloadSites joins these into one modal
 * showing.
 */
#include "download/selectdownloadsitesdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/dialogwidth.h"

namespace faldmark {

TSelectDownloadSitesDlg::TSelectDownloadSitesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Sites for Download"));
    setObjectName(QStringLiteral("SelectDownloadSitesDlg"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    cbForceData = new QCheckBox(QStringLiteral("&Force Download Site Files"), this);
    cbForceData->setObjectName(QStringLiteral("cbForceData"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Auto-default is off on every button; only OK is made the default, so Enter presses OK.
        b->setAutoDefault(false);
        return b;
    };
    OKBtn = button("OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"));
    SelectAllBtn = button("SelectAllBtn", QStringLiteral("Select &All"));
    SelectNoneBtn = button("SelectNoneBtn", QStringLiteral("Select &None"));

    auto* grid = new QGridLayout(this);
    // The list spans grid columns 0 and 1, the button column sits in column 2, and the force check
    // box spans all three columns below.
    grid->addWidget(CheckListBox1, 0, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {OKBtn, CancelBtn}) buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton* b : {SelectAllBtn, SelectNoneBtn}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(cbForceData, 1, 0, 1, 3);
    // At least 330 pixels wide, wider when CaptionWidth of the dialog gives more.
    resize(std::max(330, CaptionWidth(this)), 260);

    connect(OKBtn, &QPushButton::clicked, this, &TSelectDownloadSitesDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
}

void TSelectDownloadSitesDlg::Fill(const TSiteList& sites, const TDownloadSelection& selection) {
    cbForceData->setEnabled(true);
    cbForceData->setChecked(false);
    CheckListBox1->clear();
    // sites_ is rebuilt alongside the rows, because accept takes row i's site from sites_[i]; the
    // two must keep one order.
    sites_.clear();
    for (const auto& site : sites) {
        auto* item = new QListWidgetItem(site->DisplayName(), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(site->ShouldDownload(selection) ? Qt::Checked : Qt::Unchecked);
        sites_.push_back(site.get());
    }
    if (CheckListBox1->count() > 0) CheckListBox1->setCurrentRow(0);
}

void TSelectDownloadSitesDlg::SetAllTicks(bool ticked) {
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TSelectDownloadSitesDlg::accept() {
    bool anyTicked = false;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        // Rows are added only by Fill, each with its pointer, so every row index is in range of
        // sites_.
        TRegSite* site = sites_[size_t(i)];
        const bool ticked = CheckListBox1->item(i)->checkState() == Qt::Checked;
        site->SetDownload(ticked);
        // A stored version of -1 differs from any version a site file name reads as, so the next
        // download fetches the site files again.
        if (ticked && cbForceData->isChecked()) site->SetSiteVersion(-1);
        anyTicked = anyTicked || ticked;
    }
    // The pointers are dropped so that none of them outlives this showing.
    sites_.clear();
    if (anyTicked)
        QDialog::accept();
    else
        QDialog::reject();
}

bool SelectDownloadSites(const TSiteList& sites, const TDownloadSelection& selection, QWidget* parent) {
    TSelectDownloadSitesDlg dialog(parent);
    dialog.Fill(sites, selection);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace faldmark
