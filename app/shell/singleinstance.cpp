/*
 * Keeps one running program per user and settings store. Claim takes an exclusive flock on
 * "<name>.lock" and, once it holds it, listens on a local socket of the same name. A later process
 * that cannot take the lock calls HandOver, which writes its text ending in a NUL and waits for a
 * one-byte answer. In the first process, Accept wires each incoming socket to Read, which gathers
 * bytes until the NUL and queues the text with its socket. Deliver runs queued texts through the
 * receiver in order, unless none is set or Hold is on, and answers each socket once its text has
 * run.
 */
#include "shell/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/registryfile.h"

namespace faldmark {
namespace {

// A hand-over ends with a NUL; the answer is one byte.
constexpr char kEnd = '\0';
// HandOver does not check the answer's value: any byte that arrives counts as done.
constexpr char kDone = '\n';

}  // namespace

// The lock file is this name plus ".lock".
TSingleInstance::TSingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? InstanceName() : name) {}

// Closing the descriptor releases the flock, so a later process can claim the lock.
TSingleInstance::~TSingleInstance() {
    if (server_) server_->close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

// The absolute settings path is hashed with SHA-1 and cut to its first 12 hex digits, giving for
// example "/run/user/1000/faldmark-1000-<12 hex digits>". Another settings file gives another
// name, and the user id keeps users apart in a shared temporary folder.
QString TSingleInstance::InstanceName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
    QString registry = QFileInfo(RegistryFile::DefaultPath()).absoluteFilePath();
    QByteArray hash = QCryptographicHash::hash(registry.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("%1/faldmark-%2-%3").arg(folder).arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool TSingleInstance::Claim() {
    const QString lockPath = name_ + QStringLiteral(".lock");
    // Mode 0600 keeps the lock file to its owner, and O_CLOEXEC keeps started child processes from
    // inheriting, and so holding, the lock.
    lockFd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        throw Error(QStringLiteral("Cannot open %1: %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno))));
    // LOCK_NB makes a held lock fail at once instead of waiting, and the lock lasts as long as
    // lockFd_ stays open.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    // Holding the lock, any socket left behind belongs to an instance that
    // is gone.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_))
        throw Error(QStringLiteral("Cannot listen on %1: %2").arg(name_, server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
    return true;
}

// One deadline covers connecting, writing and waiting for the answer. With 30000 ms and 20 s spent
// retrying the connection, the write and the wait share the last 10 s.
bool TSingleInstance::HandOver(const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may have taken the lock and not yet be listening.
    for (;;) {
        socket.connectToServer(name_);
        // remainingTime() is 0 once expired; qMax keeps each wait at least 1 ms, so waitFor* never
        // gets 0 or -1.
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) {
            failure_ = QStringLiteral("The running Faldmark cannot be reached: %1").arg(socket.errorString());
            return false;
        }
        QThread::msleep(50);
    }
    QByteArray data = text.toUtf8();
    data.append(kEnd);
    socket.write(data);
    if (!socket.waitForBytesWritten(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
        failure_ = QStringLiteral("The command line could not be handed over: %1").arg(socket.errorString());
        return false;
    }
    // Any byte counts as the answer; the first instance writes it only after its receiver has
    // returned or thrown.
    while (socket.bytesAvailable() == 0) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            failure_ = QStringLiteral("The running Faldmark did not answer");
            return false;
        }
    }
    return true;
}

void TSingleInstance::SetReceiver(std::function<void(const QString&)> receiver) {
    receiver_ = std::move(receiver);
    Deliver();
}

void TSingleInstance::Hold(bool on) {
    hold_ = on;
    Deliver();
}

void TSingleInstance::Accept() {
    // nextPendingConnection returns null once the queue is empty, so one signal may accept several
    // clients.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected.
        if (socket->bytesAvailable()) Read(socket);
    }
}

void TSingleInstance::Read(QLocalSocket* socket) {
    // A partial hand-over is kept on its own socket as the "handOver" property, so several clients
    // can be half-read at once.
    QByteArray buffer = socket->property("handOver").toByteArray() + socket->readAll();
    // More than a command line is not one: the connection is dropped.
    if (buffer.size() > 16 * 1024) {
        socket->abort();
        return;
    }
    // Bytes after the first NUL are dropped with the cleared property, so one connection carries
    // one text.
    qsizetype end = buffer.indexOf(kEnd);
    if (end < 0) {
        socket->setProperty("handOver", buffer);
        return;
    }
    socket->setProperty("handOver", QByteArray());
    pending_.append({QString::fromUtf8(buffer.left(end)), socket});
    Deliver();
}

void TSingleInstance::Deliver() {
    if (delivering_) return;  // a receiver's nested event loop
    delivering_ = true;
    while (receiver_ && !hold_ && !pending_.isEmpty()) {
        // The text leaves the queue before it runs, so a throw or a later round never runs it
        // twice.
        Pending p = pending_.takeFirst();
        QPointer<QLocalSocket> socket = p.socket;
        try {
            receiver_(p.text);
        } catch (...) {
            // The sender is still answered, so its HandOver ends; the rest of the queue waits for
            // the next Deliver.
            if (socket) socket->write(&kDone, 1);
            delivering_ = false;
            throw;
        }
        if (socket) {
            socket->write(&kDone, 1);
            socket->flush();
        }
    }
    delivering_ = false;
}

}  // namespace faldmark
