// TDownloadForm ("Data Download"): the small modal window that
// carries a download run and shows how it goes: the current step in bold,
// the status text, a progress bar while a file comes in, a spot that moves
// while the run works (blue during a transfer, green between), the elapsed
// time, and Cancel.
//
// The run works in this thread; each request waits in a local event loop,
// so the window repaints, its timers tick and Cancel is answered while a
// request is under way.  Cancel only asks the run to stop (it aborts the
// request under way); the window closes when the run has returned.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include "download/downloadrun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace faldmark {

// The strip along the window's bottom where a 10 x 10 spot moves while the
// run works.
class TActivitySpots : public QWidget {
    Q_OBJECT
public:
    explicit TActivitySpots(QWidget* parent = nullptr);
    // Restarts at the left edge on the next step.
    void Reset();
    // One step: 20 pixels on, back to the start at the end of the strip.
    void Step();
    void SetTransfer(bool transfer) { transfer_ = transfer; }
    int Position() const { return position_; }
    bool Transfer() const { return transfer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int position_ = -10;  // the spot's left edge; negative: not drawn
    bool transfer_ = false;
};

class TMNRas;

class TDownloadForm : public QDialog {
    Q_OBJECT
public:
    TDownloadForm(TDownloadRun& run, bool showHttpState, QWidget* parent = nullptr);
    ~TDownloadForm() override;

    // Shows the window modally and runs the download once it shows; the
    // window closes when the run is over.  A failure that ended the run is
    // given back in error (empty when none).
    TDownloadOutcome Execute(QString* error = nullptr);
    // The dial-up connection's states, and why nothing was dialled, go to
    // the status panel and the download log while this window is open; the
    // last of them also stays on a line of its own under the step, since the
    // run's next step soon takes the status panel.
    void ShowDialUp(TMNRas& ras);

    // What the window shows, for its tests.
    QString StepText() const;
    QString StatusText() const;
    QString HttpText() const;
    QString DialUpText() const;
    QString ElapsedText() const;
    bool ProgressShown() const;
    TActivitySpots* Spots() const { return lblSpots; }
    QPushButton* CancelButton() const { return CancelBtn; }
    bool Running() const { return running_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape and the title bar's close: Cancel

private:
    void RunDownload();
    void CancelBtnClick();
    void Timer1Timer();
    void TransferActive(bool active);
    void Progress(qint64 done, qint64 expected);
    void StopTimers();
    void DialUpState(const QString& text);

    TDownloadRun& run_;
    QLabel* SiteLbl;
    QLabel* lblHTTP;
    QLabel* lblDialUp;
    QProgressBar* ProgressBar1;
    QPushButton* CancelBtn;
    TActivitySpots* lblSpots;
    QStatusBar* StatusBar1;
    QLabel* statusText_;
    QLabel* elapsed_;
    QTimer* Timer1;
    QTimer* Timer2;
    bool startRequest_ = false;
    bool running_ = false;
    QDateTime elapsedStart_;
    TDownloadOutcome outcome_;
    QString error_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace faldmark
