// The batch dialogs: "Define a Batch" asks for a batch's first and last
// day, "Edit Current Batch" for the day the current batch starts.  Their
// date edits check the text when they lose the focus: a date in the user's
// format stays, a date written yyyy-mm-dd is rewritten in the user's
// format, anything else takes the focus back with the text selected (but
// for a move to Cancel, which can always be pressed).
#pragma once

#include <QDialog>
#include <QList>

#include "platform/datetime.h"

class QLayout;
class QLineEdit;
class QPushButton;

namespace faldmark {

class TBatchDateDialog : public QDialog {
    Q_OBJECT
public:
    // The user's date formats at the time of asking.
    void SetUserFormats(const TFormatSettings& user) { user_ = user; }
    // OK only when every date edit holds a date.
    void accept() override;

protected:
    TBatchDateDialog(QWidget* parent, const char* name, const QString& caption);
    QLineEdit* AddDateEdit(const char* name);
    void AddButtons(QLayout* row, bool withHelp);
    // The date of an edit; false when it holds none.
    bool ReadDate(const QLineEdit* edit, TDateTime& day) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    // Checks an edit as it is left; false, with the focus sent back, when it
    // holds no date.
    bool CheckDateEdit(QLineEdit* edit);

    QList<QLineEdit*> dateEdits_;
    TFormatSettings user_;
};

// "Define a Batch".  The edits keep their texts from one use to the next.
class TNewBatchDlg : public TBatchDateDialog {
    Q_OBJECT
public:
    explicit TNewBatchDlg(QWidget* parent = nullptr);
    // The dates of an accepted dialog.
    bool Dates(TDateTime& start, TDateTime& end) const;

    QLineEdit* edStart;
    QLineEdit* edEnd;
};

// "Edit Current Batch".
class TBatchStartDlg : public TBatchDateDialog {
    Q_OBJECT
public:
    explicit TBatchStartDlg(QWidget* parent = nullptr);
    bool Start(TDateTime& day) const { return ReadDate(edBatchStart, day); }

    QLineEdit* edBatchStart;
};

}  // namespace faldmark
