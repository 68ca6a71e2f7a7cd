/*
 * Runs a download inside a modal dialog and reflects its progress. Execute marks a start request
 * and enters exec(). showEvent then queues RunDownload, which calls TDownloadRun::Run
 * synchronously and closes the dialog with accept() when Run returns or throws. The run's signals
 * feed the labels, the progress bar and the TActivitySpots strip, while one timer ticks the
 * elapsed clock and another steps the spot. Cancel, Escape and closing the window all lead to
 * CancelBtnClick, which asks a running run to stop instead of closing the window.
 */
#include "download/downloadform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "download/mnras.h"

namespace faldmark {

// ---------------------------------------------------------------------------
// The activity strip

TActivitySpots::TActivitySpots(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lblSpots"));
    setFixedHeight(16);
}

void TActivitySpots::Reset() {
    // -10 hides the spot until the next Step, which places it at 10.
    position_ = -10;
    update();
}

void TActivitySpots::Step() {
    // With a width of 200, the spot runs 10, 30, ..., 170. At 170, 170 + 40 exceeds 200, so the
    // next step wraps to 10. A hidden spot also starts at 10.
    if (position_ < 0 || position_ + 40 > width())
        position_ = 10;
    else
        position_ += 20;
    update();
}

void TActivitySpots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (position_ < 0) return;
    // The spot is centred vertically. On the 16-pixel strip it is drawn at y = 3.
    painter.fillRect(QRect(position_, (height() - 10) / 2, 10, 10), transfer_ ? Qt::blue : Qt::green);
}

// ---------------------------------------------------------------------------
// The window

TDownloadForm::TDownloadForm(TDownloadRun& run, bool showHttpState, QWidget* parent) : QDialog(parent), run_(run) {
    setWindowTitle(QStringLiteral("Data Download"));  // the window system adds the program's name
    setObjectName(QStringLiteral("DownloadForm"));
    // Only the title and the flags listed here are kept, so the window has no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    SiteLbl = new QLabel(panel);
    SiteLbl->setObjectName(QStringLiteral("SiteLbl"));
    QFont bold = SiteLbl->font();
    bold.setBold(true);
    SiteLbl->setFont(bold);
    SiteLbl->setMinimumWidth(300);
    lblHTTP = new QLabel(panel);
    lblHTTP->setObjectName(QStringLiteral("lblHTTP"));
    lblHTTP->setVisible(showHttpState);
    lblDialUp = new QLabel(panel);
    lblDialUp->setObjectName(QStringLiteral("lblDialUp"));
    // One line that widens the window as far as its text needs: a wrapped
    // label does not make a dialog taller once it is shown.
    lblDialUp->setWordWrap(false);
    // Stays hidden until DialUpState first sets its text.
    lblDialUp->hide();
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), panel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel is not made auto-default, so Enter does not trigger it.
    CancelBtn->setAutoDefault(false);
    auto* texts = new QVBoxLayout;
    texts->addWidget(SiteLbl);
    texts->addWidget(lblHTTP);
    texts->addWidget(lblDialUp);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addLayout(texts, 1);
    panelLayout->addWidget(CancelBtn, 0, Qt::AlignVCenter);

    lblSpots = new TActivitySpots(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusText_ = new QLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusText_->setFixedWidth(250);
    // The middle panel holds the progress bar while a file comes in.
    auto* progressPanel = new QWidget(StatusBar1);
    progressPanel->setFixedWidth(150);
    ProgressBar1 = new QProgressBar(progressPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // The bar counts per mille (see Progress), not bytes.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->hide();
    auto* progressLayout = new QHBoxLayout(progressPanel);
    progressLayout->setContentsMargins(0, 2, 0, 2);
    progressLayout->addWidget(ProgressBar1);
    elapsed_ = new QLabel(StatusBar1);
    elapsed_->setObjectName(QStringLiteral("Elapsed"));
    elapsed_->setFixedWidth(50);
    elapsed_->setAlignment(Qt::AlignCenter);
    StatusBar1->addWidget(statusText_);
    StatusBar1->addWidget(progressPanel);
    StatusBar1->addWidget(elapsed_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(panel);
    layout->addWidget(lblSpots);
    layout->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    // Timer1 refreshes the elapsed clock every second, and Timer2 steps the spot four times a
    // second.
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TDownloadForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, lblSpots, &TActivitySpots::Step);
    connect(CancelBtn, &QPushButton::clicked, this, &TDownloadForm::CancelBtnClick);

    // The run outlives the window: its connections go with the window.
    connections_ << connect(&run_, &TDownloadRun::stepText, SiteLbl, &QLabel::setText)
                 << connect(&run_, &TDownloadRun::statusText, statusText_, &QLabel::setText)
                 << connect(&run_, &TDownloadRun::httpText, lblHTTP, &QLabel::setText)
                 << connect(&run_, &TDownloadRun::transferActive, this, &TDownloadForm::TransferActive)
                 << connect(&run_, &TDownloadRun::progress, this, &TDownloadForm::Progress)
                 << connect(&run_, &TDownloadRun::runStarted, this, [this] {
                        // The clock starts when the run reports that it has started, and shows
                        // 00:00 immediately instead of waiting for the first tick.
                        elapsedStart_ = QDateTime::currentDateTimeUtc();
                        Timer1Timer();
                        Timer1->start();
                    });
}

void TDownloadForm::ShowDialUp(TMNRas& ras) {
    // These connections are also kept in connections_, so they are removed with the window.
    connections_ << connect(&ras, &TMNRas::StatusChanged, this,
                            [this](int, int, int state, int) { DialUpState(RasStateText(state)); })
                 << connect(&ras, &TMNRas::Notice, this, &TDownloadForm::DialUpState);
}

void TDownloadForm::DialUpState(const QString& text) {
    lblDialUp->setText(QStringLiteral("Dial-up: ") + text);
    lblDialUp->show();
    // The layout is activated so the window grows at once to fit the unwrapped dial-up line.
    layout()->activate();
    run_.LogMessage(QString(), text, 1);
}

TDownloadForm::~TDownloadForm() {
    // Only the connections stored in connections_ are removed, so the run keeps its other
    // receivers after the window is gone.
    for (const QMetaObject::Connection& c : connections_) disconnect(c);
}

TDownloadOutcome TDownloadForm::Execute(QString* error) {
    // The flag makes showEvent queue the run; without it, showing the window would start nothing.
    startRequest_ = true;
    // The outcome and error are cleared so that a second Execute does not return the previous
    // run's results.
    outcome_ = TDownloadOutcome();
    error_.clear();
    exec();
    if (error) *error = error_;
    return outcome_;
}

void TDownloadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Labels left from an earlier showing of the same window are cleared.
    elapsed_->clear();
    SiteLbl->clear();
    lblHTTP->clear();
    lblDialUp->clear();
    lblDialUp->hide();
    lblSpots->Reset();
    // The run starts once the window is on screen and the event loop of
    // its showing turns.
    if (startRequest_) QTimer::singleShot(0, this, &TDownloadForm::RunDownload);
}

void TDownloadForm::RunDownload() {
    // The flag is cleared here, so a run queued twice starts only once.
    if (!startRequest_) return;
    startRequest_ = false;
    running_ = true;
    CancelBtn->setEnabled(true);
    lblSpots->Reset();
    Timer2->start();
    try {
        outcome_ = run_.Run();
    } catch (const Error& e) {
        error_ = e.Message();
        // After a failure, the run's last outcome is still returned along with the error text.
        outcome_ = run_.LastOutcome();
    } catch (const std::exception& e) {
        error_ = QString::fromUtf8(e.what());
        outcome_ = run_.LastOutcome();
    }
    // running_ is cleared before accept(), so any Cancel after this point closes the window
    // directly.
    running_ = false;
    StopTimers();
    accept();
}

void TDownloadForm::CancelBtnClick() {
    if (!running_) {
        // QDialog::reject is named explicitly because this class's reject() calls back here.
        QDialog::reject();
        return;
    }
    // The button is disabled so that repeated clicks send only one cancel. The window stays open
    // until Run returns and RunDownload accepts.
    CancelBtn->setEnabled(false);
    run_.Cancel();
}

void TDownloadForm::reject() { CancelBtnClick(); }

void TDownloadForm::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run is on the stack below this window: it is asked to stop,
        // and the window closes when it has.
        CancelBtnClick();
        event->ignore();
        return;
    }
    StopTimers();
    QDialog::closeEvent(event);
}

void TDownloadForm::StopTimers() {
    Timer1->stop();
    Timer2->stop();
}

void TDownloadForm::Timer1Timer() {
    const qint64 seconds = elapsedStart_.secsTo(QDateTime::currentDateTimeUtc());
    // Minutes and seconds are padded to two digits: 125 s shows as "02:05", and 6000 s widens to
    // "100:00".
    elapsed_->setText(QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0')));
}

void TDownloadForm::TransferActive(bool active) {
    lblSpots->SetTransfer(active);
    // Each start or end of a transfer resets the bar to 0 and shows it only while the transfer is
    // active.
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(active);
}

void TDownloadForm::Progress(qint64 done, qint64 expected) {
    // Per mille, so that files beyond 2 GB fit the bar's int range.
    ProgressBar1->setValue(expected > 0 ? int(std::min<qint64>(done, expected) * 1000 / expected) : 0);
}

QString TDownloadForm::StepText() const { return SiteLbl->text(); }
QString TDownloadForm::StatusText() const { return statusText_->text(); }
QString TDownloadForm::HttpText() const { return lblHTTP->text(); }
// A hidden dial-up line reads as empty, even if it still holds older text.
QString TDownloadForm::DialUpText() const { return lblDialUp->isVisible() ? lblDialUp->text() : QString(); }
QString TDownloadForm::ElapsedText() const { return elapsed_->text(); }
bool TDownloadForm::ProgressShown() const { return ProgressBar1->isVisible(); }

}  // namespace faldmark
