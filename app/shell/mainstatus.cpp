/*
 * Builds the status bar's widgets and keeps them in step with the program. The constructor creates
 * a stretching message label, Start and End buttons with their date boxes, a date label, two value
 * labels and a progress bar, and turns the boxes' and buttons' signals into this object's own
 * signals. SetStatus changes only the fields whose text differs from kUnchanged or whose date is
 * >= 0, blocking the date boxes' signals so that a change made by the program is not reported as
 * the user's. Clear empties the texts and resets the dates through SetStatus, and the boxes stay
 * read-only until SetDatesEditable(true).
 */
#include "shell/mainstatus.h"

#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

#include "platform/formats.h"

namespace faldmark {
namespace {

// A text field that keeps its width while its text comes and goes, and in a
// narrow window gives way (its text cut) rather than lie over the date boxes.
class TStatusField : public QLabel {
public:
    TStatusField(QStatusBar* bar, int width) : QLabel(bar), width_(width) {}
    // Example: with width_ 200, a text needing 150 pixels asks for 200 and one needing 260 asks
    // for 260; the height is always the label's own.
    QSize sizeHint() const override { return QSize(std::max(width_, QLabel::sizeHint().width()), QLabel::sizeHint().height()); }
    // Whatever the text, the label may be squeezed down to kNarrowest pixels, which lets it shrink
    // before the fixed-size date boxes do.
    QSize minimumSizeHint() const override { return QSize(kNarrowest, QLabel::minimumSizeHint().height()); }

private:
    static constexpr int kNarrowest = 24;
    int width_;
};

// The label is parented to the bar, which owns and deletes it.
QLabel* Field(QStatusBar* bar, const char* name, int width) {
    auto* l = new TStatusField(bar, width);
    l->setObjectName(QLatin1String(name));
    return l;
}

QDateEdit* DateBox(QStatusBar* bar, const char* name) {
    // Starts at today's date; the calendar popup replaces typing the date in.
    auto* d = new QDateEdit(QDate::currentDate(), bar);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    // Always whole: the fields beside them give way instead.
    d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return d;
}

QToolButton* Button(QStatusBar* bar, const char* name, const QString& caption) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

}  // namespace

// Because "-" means "leave as is", SetStatus can never put a lone "-" into a field.
const QString TStatusFields::kUnchanged = QStringLiteral("-");

// The bar is this object's parent, so it is deleted with the bar.
TStatusFields::TStatusFields(QStatusBar* bar) : QObject(bar) {
    StatusMsg = Field(bar, "StatusMsg", 200);
    StartButton = Button(bar, "ChartStart1", QStringLiteral("Start"));
    StatusStartDT = DateBox(bar, "StatusStartDT");
    EndButton = Button(bar, "ChartEnd1", QStringLiteral("End"));
    StatusEndDT = DateBox(bar, "StatusEndDT");
    StatusDate = Field(bar, "StatusDate", 110);
    StatusLVal = Field(bar, "StatusLVal", 70);
    StatusRVal = Field(bar, "StatusRVal", 70);
    StatusProgress = new QProgressBar(bar);
    StatusProgress->setObjectName(QStringLiteral("StatusProgress"));
    StatusProgress->setRange(0, 100);
    StatusProgress->setValue(0);
    StatusProgress->setTextVisible(false);
    StatusProgress->setMinimumWidth(40);
    StatusProgress->setMaximumWidth(120);

    // Only the message is a normal widget, with stretch 1, so it takes the space left over; the
    // permanent widgets stay to its right in the order added.
    bar->addWidget(StatusMsg, 1);
    bar->addPermanentWidget(StartButton);
    bar->addPermanentWidget(StatusStartDT);
    bar->addPermanentWidget(EndButton);
    bar->addPermanentWidget(StatusEndDT);
    bar->addPermanentWidget(StatusDate);
    bar->addPermanentWidget(StatusLVal);
    bar->addPermanentWidget(StatusRVal);
    bar->addPermanentWidget(StatusProgress);

    // The date boxes report a QDate, which is passed on as a TDateTime.
    connect(StatusStartDT, &QDateEdit::dateChanged, this, [this](QDate d) { emit StartDateChanged(ToDateTime(d)); });
    connect(StatusEndDT, &QDateEdit::dateChanged, this, [this](QDate d) { emit EndDateChanged(ToDateTime(d)); });
    connect(StartButton, &QToolButton::clicked, this, &TStatusFields::StartClicked);
    connect(EndButton, &QToolButton::clicked, this, &TStatusFields::EndClicked);
    // At this point the boxes are not yet read-only and the buttons are enabled, so the
    // early-return test in SetDatesEditable fails and the read-only state is applied.
    SetDatesEditable(false);
}

void TStatusFields::SetStatus(const QString& message, const QString& leftValue, TDateTime end, TDateTime start,
                              TDateTime date, const QString& dateText, const QString& rightValue) {
    if (message != kUnchanged) StatusMsg->setText(message);
    if (leftValue != kUnchanged) StatusLVal->setText(leftValue);
    if (rightValue != kUnchanged) StatusRVal->setText(rightValue);
    // date is applied before dateText, so when both are given dateText is what stays shown.
    if (date >= 0) {
        const TFormatSettings& fs = Formats();
        StatusDate->setText(FormatDateTime(fs.ShortDateFormat, date, fs) + u' ' +
                            FormatDateTime(fs.ShortTimeFormat, date, fs));
    }
    if (dateText != kUnchanged) StatusDate->setText(dateText);
    if (start >= 0) {
        // The blocker keeps setDate from emitting dateChanged, and with it StartDateChanged.
        QSignalBlocker quiet(StatusStartDT);
        StatusStartDT->setDate(ToQDate(start));
    }
    if (end >= 0) {
        QSignalBlocker quiet(StatusEndDT);
        StatusEndDT->setDate(ToQDate(end));
    }
}

void TStatusFields::SetProgress(int percent) {
    // Example: 150 shows as 100 and -5 as 0; repaint() draws at once instead of waiting for the
    // event loop.
    StatusProgress->setValue(qBound(0, percent, 100));
    StatusProgress->repaint();
}

void TStatusFields::Clear() {
    StatusMsg->clear();
    StatusLVal->clear();
    StatusRVal->clear();
    StatusDate->clear();
    // Passing Date() as both end and start makes SetStatus set both boxes with their signals
    // blocked.
    SetStatus(kUnchanged, kUnchanged, Date(), Date());
}

void TStatusFields::SetDatesEditable(bool editable) {
    // Called at every idle moment: only a change may repaint.
    if (StatusStartDT->isReadOnly() == !editable && StartButton->isEnabled() == editable) return;
    StatusStartDT->setReadOnly(!editable);
    StatusEndDT->setReadOnly(!editable);
    // While the boxes are read-only their arrows are hidden.
    StatusStartDT->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    StatusEndDT->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    StartButton->setEnabled(editable);
    EndButton->setEnabled(editable);
}

void TStatusFields::SetDateDisplayFormat(const QString& qtFormat) {
    // Wide enough for the longest date of the format and the calendar button.
    const QString widest = LocaleFormats().Locale.toString(QDate(2000, 12, 28), qtFormat);
    const int width = StatusStartDT->fontMetrics().horizontalAdvance(widest) + 36;
    // Both boxes get the same format and the same minimum width, so they stay the same size.
    for (QDateEdit* box : {StatusStartDT, StatusEndDT}) {
        box->setDisplayFormat(qtFormat);
        box->setMinimumWidth(width);
    }
}

QString TStatusFields::Message() const { return StatusMsg->text(); }
int TStatusFields::Progress() const { return StatusProgress->value(); }

}  // namespace faldmark
