// A private bus with the scripted connection service on it
// (tests/download/nmservice.py), for the dial-up tests: a dbus-daemon of
// its own and the service, both ended with the object.
#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <memory>

// Starts a dbus-daemon of its own and, unless withService is false, the Python service script on
// that bus. The constructor waits for both but never fails, so a test asks Ready() or Problem()
// before using Bus(). The destructor stops both processes and drops the connection.
class ScriptedNm {
public:
    // withService false: a bus on which no connection service runs.
    ScriptedNm(const QString& python, const QString& script, bool withService = true) {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // A daemon that does not start leaves address_ empty, which Problem() reports first.
        if (!daemon_.waitForStarted(5000)) return;
        QElapsedTimer t;
        // With --print-address=1 the daemon writes its bus address as one line on stdout; this
        // waits up to five seconds for that line.
        t.start();
        while (!daemon_.canReadLine() && t.elapsed() < 5000) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Each instance takes the next number from the shared counter, so each connection has a
        // name of its own, and disconnectFromBus in the destructor drops only this one.
        name_ = QStringLiteral("scripted-nm-%1").arg(++Serial());
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
        withService_ = withService;
        if (!withService) return;
        service_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service_.start(python, {script, QStringLiteral("--address"), address_});
        service_.waitForStarted(5000);
        t.restart();
        // The service counts as ready once it owns the NetworkManager name on the private bus. The
        // wait gives up after ten seconds and leaves Problem() to say why.
        while (!bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")) &&
               t.elapsed() < 10000)
            QThread::msleep(20);
    }
    ~ScriptedNm() {
        // The service is stopped before the daemon. Each process gets terminate first, and kill
        // when it has not ended within three seconds.
        for (QProcess* p : {&service_, &daemon_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
        // The connection object is released before its name is removed from Qt's connections.
        bus_.reset();
        QDBusConnection::disconnectFromBus(name_);
    }

    bool Ready() const { return Problem().isEmpty(); }
    // Why the bus or the service is not there; empty when both are.
    QString Problem() const {
        if (address_.isEmpty()) return QStringLiteral("dbus-daemon gave no address: ") + daemon_.errorString();
        if (!bus_ || !bus_->isConnected()) return QStringLiteral("cannot connect to ") + address_;
        if (withService_ && service_.state() != QProcess::Running)
            return QStringLiteral("the scripted service ended: ") + service_.errorString();
        if (withService_ && !bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")))
            return QStringLiteral("the scripted service took no name");
        return QString();
    }
    const QDBusConnection& Bus() const { return *bus_; }
    const QString& Address() const { return address_; }

    struct Profile {
        QString name, kind, bluetoothType;
    };
    void SetProfiles(const QList<Profile>& profiles) {
        QStringList records;
        // Each profile travels as one tab-separated string: name, kind, bluetooth type.
        for (const Profile& p : profiles) records << p.name + u'\t' + p.kind + u'\t' + p.bluetoothType;
        Bus().call(Control(QStringLiteral("SetProfiles")) << records);
    }
    void SetBehaviour(const QString& name, const QString& behaviour) {
        Bus().call(Control(QStringLiteral("SetBehaviour")) << name << behaviour);
    }
    void BringUp(const QString& name) { Bus().call(Control(QStringLiteral("BringUp")) << name); }
    // When the reply carries no arguments, as an error reply does, the result is an empty list.
    QStringList Calls() const {
        const QDBusMessage reply = Bus().call(Control(QStringLiteral("Calls")));
        return reply.arguments().isEmpty() ? QStringList() : reply.arguments().at(0).toStringList();
    }

private:
    // A function-local static, shared by every instance in the process.
    static int& Serial() {
        static int n = 0;
        return n;
    }
    // Control calls go to the /scripted object under the NetworkManager name, so only the scripted
    // service answers them.
    static QDBusMessage Control(const QString& method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.NetworkManager"),
                                              QStringLiteral("/scripted"), QStringLiteral("com.faldmark.Scripted"),
                                              method);
    }

    QProcess daemon_;
    QProcess service_;
    QString address_;
    bool withService_ = false;
    QString name_;
    std::unique_ptr<QDBusConnection> bus_;
};
