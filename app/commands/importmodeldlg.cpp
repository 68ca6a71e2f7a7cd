/*
 * Builds the model-file chooser: a single-selection list over OK and Cancel, where the list's
 * current text is remembered as the chosen file. SetFiles resets both the list and the remembered
 * name, and accept ends the dialog as Cancel unless an item is selected and a name is remembered.
 */
#include "commands/importmodeldlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/dialogwidth.h"

namespace faldmark {

TImportModelDlg::TImportModelDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportModelDlg"));
    setWindowTitle(QStringLiteral("Import Model Data"));
    setMinimumWidth(CaptionWidth(this));
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileListBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // A file chosen by the mouse or the keys.
    connect(FileListBox1, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        // An empty text comes when the list has no current row, as after a clear, and it leaves
        // the last name in place; SetFiles clears that name itself.
        if (!name.isEmpty()) modelFile_ = name;
    });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, &TImportModelDlg::accept);
    connect(OKBtn, &QPushButton::clicked, this, &TImportModelDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TImportModelDlg::SetFiles(const QStringList& files) {
    FileListBox1->clear();
    FileListBox1->addItems(files);
    // No row current and none selected, so a freshly filled list counts as unchosen and accept
    // falls to reject until the user picks a file.
    FileListBox1->setCurrentRow(-1);
    FileListBox1->clearSelection();
    modelFile_.clear();
}

void TImportModelDlg::accept() {
    // A double-click or OK with nothing selected still closes as Cancel, so Accepted always comes
    // with a name in ModelFile.
    if (FileListBox1->selectedItems().isEmpty() || modelFile_.isEmpty())
        reject();
    else
        QDialog::accept();
}

}  // namespace faldmark
