/*
 * Wraps NetworkManager's D-Bus interface in blocking calls, each going through Call with a
 * five-second timeout. ListProfiles reads the Settings connection list and then each profile's
 * settings, keeping the dial-up kinds. ListActive reads the manager's ActiveConnections and then
 * each one's properties. ConnectionState combines an active connection's own state with its VPN or
 * device state through the rasstates mappings. A failed top-level call gives false or an empty
 * string and leaves the output alone; a single item that cannot be read is skipped.
 */
#include "download/nmdialup.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QVariantMap>

#include "download/rasstates.h"

using NmSettingsMap = QMap<QString, QVariantMap>;
// Lets a QVariant hold the nested string-to-map dictionary that GetSettings returns, so qdbus_cast
// can produce it.
Q_DECLARE_METATYPE(NmSettingsMap)

namespace faldmark {

namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnection = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kVpn = QStringLiteral("org.freedesktop.NetworkManager.VPN.Connection");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A local service answers at once; a stuck one must not hold the window.
constexpr int kCallTimeoutMs = 5000;

// The static local's initializer runs once per process, so the type is registered once however
// many objects are built.
void RegisterTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<NmSettingsMap>();
        return true;
    }();
    (void)done;
}

// The kinds of profile that are brought up on purpose, as a dial-up entry
// was; Bluetooth only as dial-up networking ("dun"), not as a PAN.
bool IsDialUpKind(const QString& type, const NmSettingsMap& settings) {
    static const QStringList kKinds = {QStringLiteral("gsm"),  QStringLiteral("cdma"),
                                       QStringLiteral("pppoe"), QStringLiteral("vpn"),
                                       QStringLiteral("wireguard")};
    if (kKinds.contains(type)) return true;
    // A Bluetooth profile counts only when its bluetooth settings carry the type "dun".
    if (type == QStringLiteral("bluetooth"))
        return settings.value(QStringLiteral("bluetooth")).value(QStringLiteral("type")).toString() ==
               QStringLiteral("dun");
    return false;
}

bool IsDialUpActiveType(const QString& type) {
    static const QStringList kKinds = {QStringLiteral("gsm"),   QStringLiteral("cdma"), QStringLiteral("pppoe"),
                                       QStringLiteral("vpn"),   QStringLiteral("wireguard"),
                                       QStringLiteral("bluetooth")};
    // Bluetooth counts here without the dun test, because only the active connection's Type string
    // is looked at.
    return kKinds.contains(type);
}

// A reply's value: QtDBus hands containers over still marshalled.
template <class T>
T Demarshal(const QVariant& value) {
    // Containers such as maps and path lists arrive as QDBusArgument and need qdbus_cast; plain
    // values convert directly.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

QList<QDBusObjectPath> PathList(const QVariant& value) { return Demarshal<QList<QDBusObjectPath>>(value); }

}  // namespace

const QString TNmDialUp::kService = QStringLiteral("org.freedesktop.NetworkManager");

TNmDialUp::TNmDialUp(const QDBusConnection& bus) : bus_(bus) { RegisterTypes(); }

namespace {

QDBusMessage Call(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
                  const QList<QVariant>& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(TNmDialUp::kService, path, interface, method);
    m.setArguments(arguments);
    // QDBus::Block waits without running the event loop; a timeout comes back as an error message,
    // which Ok rejects.
    return bus.call(m, QDBus::Block, kCallTimeoutMs);
}

bool Ok(const QDBusMessage& reply) {
    // Requiring an argument makes arguments().at(0) safe in every caller that checks Ok first.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

bool GetAll(const QDBusConnection& bus, const QString& path, const QString& interface, QVariantMap* out) {
    const QDBusMessage reply = Call(bus, path, kProperties, QStringLiteral("GetAll"), {interface});
    if (!Ok(reply)) return false;
    *out = Demarshal<QVariantMap>(reply.arguments().at(0));
    return true;
}

bool Get(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
         QVariant* out) {
    const QDBusMessage reply = Call(bus, path, kProperties, QStringLiteral("Get"), {interface, name});
    if (!Ok(reply)) return false;
    *out = reply.arguments().at(0).value<QDBusVariant>().variant();
    return true;
}

}  // namespace

bool TNmDialUp::ListProfiles(QList<NmProfile>* out) const {
    if (!bus_.isConnected()) return false;
    const QDBusMessage reply = Call(bus_, kSettingsPath, kSettingsInterface, QStringLiteral("ListConnections"));
    if (!Ok(reply)) return false;
    const QList<QDBusObjectPath> paths = PathList(reply.arguments().at(0));
    // Cleared only after the list call answered, so a failure keeps the caller's list unchanged.
    out->clear();
    for (const QDBusObjectPath& path : paths) {
        const QDBusMessage s = Call(bus_, path.path(), kConnection, QStringLiteral("GetSettings"));
        if (!Ok(s)) continue;  // removed meanwhile, or not ours to read
        const auto settings = Demarshal<NmSettingsMap>(s.arguments().at(0));
        const QVariantMap connection = settings.value(QStringLiteral("connection"));
        if (!IsDialUpKind(connection.value(QStringLiteral("type")).toString(), settings)) continue;
        // Each profile gives its id as the name and its settings object path.
        out->append({connection.value(QStringLiteral("id")).toString(), path.path()});
    }
    return true;
}

bool TNmDialUp::ListActive(QList<NmActiveConnection>* out) const {
    if (!bus_.isConnected()) return false;
    QVariant value;
    if (!Get(bus_, kRoot, kManager, QStringLiteral("ActiveConnections"), &value)) return false;
    out->clear();
    for (const QDBusObjectPath& path : PathList(value)) {
        QVariantMap props;
        if (!GetAll(bus_, path.path(), kActive, &props)) continue;  // gone meanwhile
        if (!IsDialUpActiveType(props.value(QStringLiteral("Type")).toString())) continue;
        // Each active connection gives its Id, which TMNRas matches against profile names, and its
        // path.
        out->append({props.value(QStringLiteral("Id")).toString(), path.path()});
    }
    return true;
}

bool TNmDialUp::ConnectionState(const QString& activePath, int* state) const {
    if (!bus_.isConnected() || activePath.isEmpty()) return false;
    QVariantMap props;
    if (!GetAll(bus_, activePath, kActive, &props)) return false;
    const unsigned own = props.value(QStringLiteral("State")).toUInt();
    int detail = -1;
    // Only an activating connection, state 1, gets a detail; for any other state, or when the
    // detail read fails, the detail stays -1.
    if (own == 1) {
        QVariant v;
        if (props.value(QStringLiteral("Vpn")).toBool()) {
            if (Get(bus_, activePath, kVpn, QStringLiteral("VpnState"), &v)) detail = RasStateOfVpn(v.toUInt());
        } else {
            // For a connection that is not a VPN, the state of its first device is taken as the
            // detail.
            const QList<QDBusObjectPath> devices = PathList(props.value(QStringLiteral("Devices")));
            if (!devices.isEmpty() && Get(bus_, devices.first().path(), kDevice, QStringLiteral("State"), &v))
                detail = RasStateOfDevice(v.toUInt());
        }
    }
    *state = RasStateOfActiveConnection(own, detail);
    return true;
}

QString TNmDialUp::Activate(const QString& profilePath) const {
    if (!bus_.isConnected()) return QString();
    // "/" for the device and the specific object leaves the choice to NetworkManager.
    const QDBusObjectPath none(QStringLiteral("/"));
    const QDBusMessage reply =
        Call(bus_, kRoot, kManager, QStringLiteral("ActivateConnection"),
             {QVariant::fromValue(QDBusObjectPath(profilePath)), QVariant::fromValue(none), QVariant::fromValue(none)});
    if (!Ok(reply)) return QString();
    // The path of the new active connection, which DialIfNeeded watches while the dial rings.
    return reply.arguments().at(0).value<QDBusObjectPath>().path();
}

bool TNmDialUp::Deactivate(const QString& activePath) const {
    if (!bus_.isConnected()) return false;
    const QDBusMessage reply = Call(bus_, kRoot, kManager, QStringLiteral("DeactivateConnection"),
                                    {QVariant::fromValue(QDBusObjectPath(activePath))});
    // Any reply counts as success, because DeactivateConnection returns no arguments, so Ok would
    // reject it.
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace faldmark
