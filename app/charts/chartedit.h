// TChartEditDlg, "Edit Chart": the selected chart's axis titles, units,
// fixed ends and height.  The right axis's fields are open only for a chart
// with right-axis series.  "Save and Exit" checks the fields (no comma in a
// title or units, said in a message; the height a whole number from 10 to
// 90; the ends numbers or empty); a failing field takes the focus back with
// its text selected, and the other fields keep what was typed.
#pragma once

#include <QDialog>

#include "charts/chartset.h"

class QGroupBox;
class QLineEdit;

namespace faldmark {

class TChartEditDlg : public QDialog {
    Q_OBJECT
public:
    TChartEditDlg(const TChartEditFields& fields, bool rightAxis, QWidget* parent = nullptr);
    TChartEditFields Fields() const;
    void accept() override;

    QLineEdit *edLeftTitle, *edLeftUnits, *edLeftMin, *edLeftMax, *edHeight;
    QLineEdit *edRightTitle, *edRightUnits, *edRightMin, *edRightMax;
    QGroupBox* rightBox = nullptr;
};

// The field check: true when the text is fit for that field.
bool ChartHeightFieldValid(const QString& text);
bool ChartLimitFieldValid(const QString& text);

}  // namespace faldmark
