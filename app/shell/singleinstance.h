// One running Faldmark per user and settings store.  The first instance
// holds an exclusive lock for as long as it runs and listens on a local
// socket beside it; a second one finds the lock taken, sends its command
// line to the first and ends.  The first instance runs the text it received
// (GotoCommand) and then answers, so that a second instance ends only once
// its command has been carried out.
//
// Both are named after the user and the settings file, so a program started
// with another FALDMARK_REGISTRY is another instance; they live in
// $XDG_RUNTIME_DIR (else the temporary folder), readable by their owner only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
#include <QLocalSocket>

namespace faldmark {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's path; empty for the one of this user and settings
    // file (InstanceName()).
    explicit TSingleInstance(const QString& name = QString(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    static QString InstanceName();

    // Takes the lock; true when this is the first instance, which then
    // listens for hand-overs.  Throws Error when the socket cannot be made.
    bool Claim();

    // Second instance: sends the text and waits up to timeoutMs for the
    // first one to have run it.  False (with the reason in Failure()) when it
    // could not be reached or did not answer in time.
    bool HandOver(const QString& text, int timeoutMs = 30000);
    const QString& Failure() const { return failure_; }

    // First instance: the handler of received texts.  Texts that arrive
    // while none is set, or while Hold() is on, wait and are run in order
    // when it is set or the hold is released.
    void SetReceiver(std::function<void(const QString&)> receiver);
    void Hold(bool on);

private:
    void Accept();
    void Read(QLocalSocket* socket);
    void Deliver();

    QString name_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void(const QString&)> receiver_;
    bool hold_ = false;
    bool delivering_ = false;
    struct Pending {
        QString text;
        QPointer<QLocalSocket> socket;  // answered once the text has been run
    };
    QList<Pending> pending_;
    QString failure_;
};

}  // namespace faldmark
