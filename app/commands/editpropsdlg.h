// The airspace properties editor: pick a property, type its value.  A value
// that is not a number cannot leave the edit, and OK stores every property.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace faldmark {

class TAirspace;
class TPropertyValues;

class TEditPropsDlg : public QDialog {
    Q_OBJECT
public:
    TEditPropsDlg(TPropertyValues& values, QWidget* parent = nullptr);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboBox1Change(int index);
    // Stores the edit's text as the selected property's value; false, with
    // the focus back in the edit and its text selected, when it is not a
    // number (or when text is typed with no property selected).
    bool edValueExit();

    TPropertyValues& values_;
    QComboBox* ComboBox1;
    QLineEdit* edValue;
    QPushButton *OKBtn, *CancelBtn, *Button1;
};

// Shows the editor for the airspace's properties; on OK writes them all to
// site.ini.  True when written.
bool EditProperties(TAirspace& airspace, QWidget* parent);

}  // namespace faldmark
