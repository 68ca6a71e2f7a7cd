/*
 * A dialog that runs the ball draw over all registered sites when Go is pressed and shows its
 * progress. ButtGoClick checks the six number boxes, starts a fresh draw and calls RunI2S with the
 * dialog itself as the view, so the run happens inside the click. DayPassed updates the numbers
 * and the progress bar and processes events, which lets a second click on the button (then
 * labelled Stop) or closing the window clear running_ while the draw runs.
 */
#include "sites/i2sform.h"

#include <QApplication>
#include <QDate>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

// A number box that does not hold an integer stops "Go", as the
// conversion of any other number field does.
int ReadInteger(const QLineEdit* box, int number) {
    bool ok = false;
    // Blanks around the number are dropped; empty or fractional text fails.
    const int value = box->text().trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(
            QStringLiteral("Number box %1: '%2' is not a valid integer value").arg(number).arg(box->text()));
    return value;
}

}  // namespace

TFrmI2S::TFrmI2S(const QString& mainLogDir, const RegistryFile& registry, QWidget* parent)
    : QDialog(parent), mainLogDir_(mainLogDir), registry_(registry) {
    setObjectName(QStringLiteral("TFrmI2S"));
    setWindowTitle(QStringLiteral("I2S"));
    resize(520, 300);

    // Today as a day number (days since 30 December 1899).
    const qint64 today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    // The site label shows that day number until the first site starts.
    lblSite_ = new QLabel(QString::number(today), this);
    lblSite_->setObjectName(QStringLiteral("lblSite"));
    lblNums_ = new QLabel(this);
    lblNums_->setObjectName(QStringLiteral("lblNums"));
    QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    big.setPointSize(26);
    big.setBold(true);
    lblNums_->setFont(big);
    lblNums_->setAlignment(Qt::AlignCenter);
    lblNums_->setMinimumHeight(56);
    pbSite_ = new QProgressBar(this);
    pbSite_->setObjectName(QStringLiteral("pbSite"));
    pbSite_->setRange(0, 1);
    pbSite_->setValue(0);
    buttGo_ = new QPushButton(QStringLiteral("Go"), this);
    buttGo_->setObjectName(QStringLiteral("buttGo"));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setMinimumHeight(48);
    // The boxes sit on the panel without a layout; PlaceNumberBoxes sets their geometry on each
    // resize.
    for (int i = 0; i < 6; ++i) {
        boxes_[i] = new QLineEdit(QString::number(i + 1), panel_);
        boxes_[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        boxes_[i]->setAlignment(Qt::AlignCenter);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSite_);
    layout->addWidget(lblNums_);
    layout->addWidget(pbSite_);
    layout->addWidget(panel_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buttGo_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(buttGo_, &QPushButton::clicked, this, &TFrmI2S::ButtGoClick);
}

TFrmI2S::~TFrmI2S() { running_ = false; }

void TFrmI2S::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceNumberBoxes();
}

// Six boxes of two units each, a unit apart, on a panel nineteen units wide.
void TFrmI2S::PlaceNumberBoxes() {
    // A panel 380 wide gives w = 20: boxes 40 wide at x 20, 80, ... 320, the last ending at 360,
    // leaving one unit on each side.
    const int w = panel_->width() / 19;
    for (int i = 0; i < 6; ++i) {
        const int height = boxes_[i]->sizeHint().height();
        boxes_[i]->setGeometry(w + 3 * w * i, (panel_->height() - height) / 2, 2 * w, height);
    }
}

void TFrmI2S::ButtGoClick() {
    if (running_) {
        running_ = false;  // the draw stops at its next row
        return;
    }
    draw_ = TBallDraw();
    try {
        // A box that does not hold an integer shows a warning, and the draw does not start.
        for (size_t i = 0; i < boxes_.size(); ++i) ReadInteger(boxes_[i], static_cast<int>(i) + 1);
    } catch (const Error& e) {
        Screen().ShowMessage(e.Message(), TScreen::MessageKind::Warning);
        return;
    }
    // Before any reading is dealt, this shows 01 02 03 04 05 06.
    lblNums_->setText(draw_.DrawnText());
    running_ = true;
    buttGo_->setText(QStringLiteral("Stop"));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        // Returns only when every site is dealt or the draw was stopped; an exception from a site
        // ends the whole run with a warning.
        RunI2S(draw_, *this, mainLogDir_, registry_);
    } catch (const std::exception& e) {
        Screen().ShowMessage(QString::fromUtf8(e.what()), TScreen::MessageKind::Warning);
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    buttGo_->setText(QStringLiteral("Go"));
}

void TFrmI2S::reject() {
    // Closing the window stops a draw first.
    running_ = false;
    QDialog::reject();
}

void TFrmI2S::SiteStarted(const QString& name, int days) {
    lblSite_->setText(name);
    // A site of less than half a day gives days 0; the floor of 1 keeps the range from being 0 to
    // 0.
    pbSite_->setRange(0, std::max(days, 1));
    pbSite_->setValue(0);
}

void TFrmI2S::DayPassed(const TBallDraw& draw) {
    lblNums_->setText(draw.DrawnText());
    // The bar stops at its maximum, since days is rounded and the first row also counts as a day.
    if (pbSite_->value() < pbSite_->maximum()) pbSite_->setValue(pbSite_->value() + 1);
    QApplication::processEvents();
}

}  // namespace faldmark
