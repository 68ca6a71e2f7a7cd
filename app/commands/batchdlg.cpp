/*
 * Builds the two batch date dialogs on a shared base. The base registers each date edit, watches
 * it for focus-out and checks its text with CheckedBatchDate. A failed check sends the focus back
 * by a zero-delay timer. OK repeats the check over every registered edit in the order they were
 * added, so the first bad one keeps the dialog open. Subclasses add their edits with AddDateEdit
 * and their buttons with AddButtons.
 */
#include "commands/batchdlg.h"
#include "shell/helpbook.h"
#include "shell/helpwindow.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "commands/batchcommands.h"
#include "commands/dialogwidth.h"

namespace faldmark {

TBatchDateDialog::TBatchDateDialog(QWidget* parent, const char* name, const QString& caption) : QDialog(parent) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setMinimumWidth(CaptionWidth(this));
}

QLineEdit* TBatchDateDialog::AddDateEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // Room for a long date such as "Wednesday 31/12/2025" as typed.
    edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) * 2);
    // Both steps are needed: the filter catches the focus-out, and the list is what eventFilter
    // and accept check against.
    edit->installEventFilter(this);
    dateEdits_ << edit;
    return edit;
}

void TBatchDateDialog::AddButtons(QLayout* row, bool withHelp) {
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button, so Enter in a date edit reaches accept with no focus-out at all.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    if (withHelp) {
        auto* help = new QPushButton(QStringLiteral("Help"), this);
        help->setObjectName(QStringLiteral("HelpBtn"));
        connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(THelpBook::kBatchStart); });
        row->addWidget(help);
    }
    // Connected to the overridden accept, so a bad date keeps the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, &TBatchDateDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TBatchDateDialog::ReadDate(const QLineEdit* edit, TDateTime& day) const {
    return ReadBatchDate(edit->text(), user_, day);
}

bool TBatchDateDialog::CheckDateEdit(QLineEdit* edit) {
    if (const auto kept = CheckedBatchDate(edit->text(), user_)) {
        // Set only when it differs, so a text accepted as typed keeps its cursor and selection.
        if (*kept != edit->text()) edit->setText(*kept);
        return true;
    }
    // Back into the edit once the focus change is over.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        edit->selectAll();
    });
    return false;
}

bool TBatchDateDialog::eventFilter(QObject* watched, QEvent* event) {
    // A hidden dialog checks nothing, so hiding or closing it with a bad date in an edit brings no
    // refocus.
    if (event->type() == QEvent::FocusOut && isVisible()) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // Another window or the edit's own menu taking the focus is no
        // leaving of the edit.  The focus is already on its way: to Cancel,
        // nothing is checked.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (edit && left && dateEdits_.contains(edit) && QApplication::focusWidget() != CancelBtn) CheckDateEdit(edit);
    }
    // The event is passed on, never swallowed, so the edit still handles its own focus-out.
    return QDialog::eventFilter(watched, event);
}

void TBatchDateDialog::accept() {
    // OK by the Enter key leaves the edit without a focus change.
    for (QLineEdit* edit : dateEdits_)
        if (!CheckDateEdit(edit)) return;
    QDialog::accept();
}

TNewBatchDlg::TNewBatchDlg(QWidget* parent) : TBatchDateDialog(parent, "NewBatchDlg", QStringLiteral("Define a Batch")) {
    edStart = AddDateEdit("edStart");
    edEnd = AddDateEdit("edEnd");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Batch Start"), this), 0, 0);
    grid->addWidget(edStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Batch End"), this), 1, 0);
    grid->addWidget(edEnd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButtons(buttons, false);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

bool TNewBatchDlg::Dates(TDateTime& start, TDateTime& end) const {
    // Short-circuits: end is left unset when start holds no date.
    return ReadDate(edStart, start) && ReadDate(edEnd, end);
}

TBatchStartDlg::TBatchStartDlg(QWidget* parent)
    : TBatchDateDialog(parent, "BatchStartDlg", QStringLiteral("Edit Current Batch")) {
    edBatchStart = AddDateEdit("edBatchStart");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("New  Batch Start Date"), this), 0, 0);
    grid->addWidget(edBatchStart, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddButtons(buttons, true);
    grid->addLayout(buttons, 1, 0, 1, 2);
}

}  // namespace faldmark
