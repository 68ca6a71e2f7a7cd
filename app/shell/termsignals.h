// Logout, shutdown and Ctrl+C end the program the same orderly way as
// File > Exit: SIGTERM, SIGHUP and SIGINT are turned into a Qt signal on
// the main thread (through a socket pair, the one thing a signal handler
// may safely do), and the program closes its window from there.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace faldmark {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per program.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // A termination signal has arrived (also before the event loop runs).
    static bool Requested();

signals:
    // Emitted once per signal received, from the event loop.
    void Terminate(int signalNumber);

private:
    void Receive();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace faldmark
