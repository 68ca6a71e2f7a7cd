// The main window's status bar: the message StatusMsg, the "Start" button
// with the date StatusStartDT, the "End" button with StatusEndDT, the
// date-time StatusDate, the values StatusLVal and StatusRVal, and the
// progress StatusProgress.
#pragma once

#include <QObject>
#include <QString>

#include "platform/datetime.h"

class QDateEdit;
class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;

namespace faldmark {

class TStatusFields : public QObject {
    Q_OBJECT
public:
    // A text argument equal to this leaves its field as it is.
    static const QString kUnchanged;

    // Fills the bar.
    explicit TStatusFields(QStatusBar* bar);

    // Each text equal to kUnchanged leaves its field; any other (also
    // empty) replaces it.  date >= 0 shows that date-time in StatusDate as
    // short date + " " + short time (in the formats in effect); start >= 0
    // and end >= 0 set the date boxes without their change signals.
    void SetStatus(const QString& message, const QString& leftValue = kUnchanged, TDateTime end = -1,
                   TDateTime start = -1, TDateTime date = -1, const QString& dateText = kUnchanged,
                   const QString& rightValue = kUnchanged);
    // Clamped to 0 ... 100; painted at once.
    void SetProgress(int percent);
    // Empties the texts and sets both date boxes (silently) to today.
    void Clear();
    // The date boxes can be typed in only while a chart is shown.
    void SetDatesEditable(bool editable);
    // The date boxes' display follows the formats on screen.
    void SetDateDisplayFormat(const QString& qtFormat);

    QString Message() const;
    int Progress() const;

    QLabel* StatusMsg = nullptr;
    QToolButton* StartButton = nullptr;
    QDateEdit* StatusStartDT = nullptr;
    QToolButton* EndButton = nullptr;
    QDateEdit* StatusEndDT = nullptr;
    QLabel* StatusDate = nullptr;
    QLabel* StatusLVal = nullptr;
    QLabel* StatusRVal = nullptr;
    QProgressBar* StatusProgress = nullptr;

signals:
    // The user changed a date box (or pressed its button).
    void StartDateChanged(TDateTime date);
    void EndDateChanged(TDateTime date);
    void StartClicked();
    void EndClicked();
};

}  // namespace faldmark
