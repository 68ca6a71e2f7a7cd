/*
 * Builds the Edit Chart dialog from a TChartEditFields and gives the edited texts back through
 * Fields; accept runs the checks in a fixed order and hands over to QDialog::accept only when
 * every one passes, so exec returns Accepted just for checked texts.
 */
#include "charts/chartedit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "charts/chartparams.h"

namespace faldmark {

// A whole number after trimming blanks, from 10 to 90 inclusive: " 45 " passes, while "9", "91"
// and "9.5" fail, the last because toInt takes no fraction.
bool ChartHeightFieldValid(const QString& text) {
    bool ok = false;
    const int height = text.trimmed().toInt(&ok);
    return ok && height >= 10 && height <= 90;
}

// Valid exactly when StoredChartLimit can read the text as a stored limit; what it accepts is
// decided there.
bool ChartLimitFieldValid(const QString& text) { return StoredChartLimit(text).has_value(); }

TChartEditDlg::TChartEditDlg(const TChartEditFields& f, bool rightAxis, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChartEditDlg"));
    setWindowTitle(QStringLiteral("Edit Chart"));
    // Each edit starts with the given text, is owned by the dialog as its parent, and has the
    // member's name as its object name.
    const auto field = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edLeftTitle = field("edLeftTitle", f.LeftTitle);
    edLeftUnits = field("edLeftUnits", f.LeftUnits);
    edLeftMin = field("edLeftMin", f.LeftMin);
    edLeftMax = field("edLeftMax", f.LeftMax);
    edHeight = field("edHeight", f.Height);
    edRightTitle = field("edRightTitle", f.RightTitle);
    edRightUnits = field("edRightUnits", f.RightUnits);
    edRightMin = field("edRightMin", f.RightMin);
    edRightMax = field("edRightMax", f.RightMax);

    auto* leftBox = new QGroupBox(QStringLiteral("Left Axis"), this);
    auto* leftForm = new QFormLayout(leftBox);
    leftForm->addRow(QStringLiteral("Title"), edLeftTitle);
    leftForm->addRow(QStringLiteral("Units"), edLeftUnits);
    leftForm->addRow(QStringLiteral("Minimum"), edLeftMin);
    leftForm->addRow(QStringLiteral("Maximum"), edLeftMax);
    rightBox = new QGroupBox(QStringLiteral("Right Axis"), this);
    auto* rightForm = new QFormLayout(rightBox);
    rightForm->addRow(QStringLiteral("Title"), edRightTitle);
    rightForm->addRow(QStringLiteral("Units"), edRightUnits);
    rightForm->addRow(QStringLiteral("Minimum"), edRightMin);
    rightForm->addRow(QStringLiteral("Maximum"), edRightMax);
    // Without right-axis series the right group is disabled; accept then skips its title and
    // units, but Fields still returns all nine texts.
    rightBox->setEnabled(rightAxis);
    auto* heightForm = new QFormLayout;
    heightForm->addRow(QStringLiteral("Height (%)"), edHeight);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Save and Exit"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(leftBox);
    layout->addLayout(heightForm);
    layout->addWidget(rightBox);
    layout->addWidget(buttons);
}

// The texts as typed, in the order of TChartEditFields, with no checks of their own.
TChartEditFields TChartEditDlg::Fields() const {
    return {edLeftTitle->text(), edLeftUnits->text(), edLeftMin->text(),    edLeftMax->text(), edHeight->text(),
            edRightTitle->text(), edRightUnits->text(), edRightMin->text(), edRightMax->text()};
}

void TChartEditDlg::accept() {
    // A comma would shift every stored field after it: refused with the
    // reason, the dialog stays open with all the other edits.
    const std::pair<QLineEdit*, const char*> texts[] = {{edLeftTitle, "left axis title"},
                                                        {edLeftUnits, "left axis units"},
                                                        {edRightTitle, "right axis title"},
                                                        {edRightUnits, "right axis units"}};
    // Titles and units are checked in this order and only the first problem is shown;
    // ChartTextProblem gives an empty text for a fit field.
    for (const auto& [edit, name] : texts) {
        if (!rightBox->isEnabled() && (edit == edRightTitle || edit == edRightUnits)) continue;  // not stored
        const QString problem = ChartTextProblem(edit->text(), QLatin1String(name));
        if (problem.isEmpty()) continue;
        QMessageBox::warning(this, windowTitle(), problem);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // The height is checked before the four ends and only the first bad field takes the focus,
    // without a message; the right ends are checked even when their group is disabled.
    QLineEdit* failing = nullptr;
    if (!ChartHeightFieldValid(edHeight->text())) failing = edHeight;
    for (QLineEdit* e : {edLeftMin, edLeftMax, edRightMin, edRightMax})
        if (!failing && !ChartLimitFieldValid(e->text())) failing = e;
    if (failing) {
        failing->setFocus();
        failing->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace faldmark
