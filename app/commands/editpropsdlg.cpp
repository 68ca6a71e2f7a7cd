/*
 * Builds the properties editor over a TPropertyValues that the caller owns, and edits it in place.
 * Picking a property copies its value into the edit. Each focus-out of the edit stores the text
 * back through SetValue. EditProperties creates the values, runs the dialog and writes them only
 * when the dialog is accepted, so Cancel drops every change made in it.
 */
#include "commands/editpropsdlg.h"
#include "shell/helpbook.h"
#include "shell/helpwindow.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "commands/dialogwidth.h"
#include "commands/properties.h"
#include "platform/formats.h"

namespace faldmark {

TEditPropsDlg::TEditPropsDlg(TPropertyValues& values, QWidget* parent) : QDialog(parent), values_(values) {
    setWindowTitle(QStringLiteral("Properties Editor"));
    setObjectName(QStringLiteral("EditPropsDlg"));
    setMinimumWidth(CaptionWidth(this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(values.Names());
    // The edit is therefore blank at first, and only an empty text can leave it until a property
    // is picked.
    ComboBox1->setCurrentIndex(-1);  // no property selected
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->installEventFilter(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Button1 = new QPushButton(QStringLiteral("Help"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [] { ShowHelpContext(THelpBook::kProperties); });

    auto* grid = new QGridLayout(this);
    auto* property = new QLabel(QStringLiteral("&Property"), this);
    property->setBuddy(ComboBox1);
    auto* value = new QLabel(QStringLiteral("&Value"), this);
    value->setBuddy(edValue);
    grid->addWidget(property, 0, 0);
    grid->addWidget(ComboBox1, 1, 0);
    grid->addWidget(value, 2, 0);
    grid->addWidget(edValue, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 4, 0);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TEditPropsDlg::ComboBox1Change);
    connect(OKBtn, &QPushButton::clicked, this, &TEditPropsDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditPropsDlg::ComboBox1Change(int index) {
    // Index -1 arrives when the selection is cleared and is ignored; value() gives an empty text
    // for an index past the end of Values().
    if (index >= 0) edValue->setText(values_.Values().value(index));
}

bool TEditPropsDlg::edValueExit() {
    const int index = ComboBox1->currentIndex();
    // With no selection only an empty text passes, so "5" typed with no property is refused. With
    // a selection, SetValue both checks the text against Formats() and stores it, so the value is
    // kept even before OK.
    if (index < 0 ? edValue->text().isEmpty() : values_.SetValue(index, edValue->text(), Formats())) return true;
    // Back into the edit once the focus change is over.
    QTimer::singleShot(0, edValue, [edit = edValue] {
        edit->setFocus();
        edit->selectAll();
    });
    return false;
}

bool TEditPropsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Every focus-out of the visible edit is checked, whatever widget takes the focus.
    if (watched == edValue && event->type() == QEvent::FocusOut && isVisible()) edValueExit();
    return QDialog::eventFilter(watched, event);
}

void TEditPropsDlg::accept() {
    // OK by the Enter key leaves the edit without a focus change: check it.
    if (edValueExit()) QDialog::accept();
}

bool EditProperties(TAirspace& airspace, QWidget* parent) {
    TPropertyValues values(airspace);
    TEditPropsDlg dialog(values, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reached only on OK; the dialog changed values in place through its reference.
    values.Write();
    return true;
}

}  // namespace faldmark
