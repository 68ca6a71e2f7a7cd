// The dial-up phone book and connections of this machine, as NetworkManager
// keeps them, over its D-Bus interface.  A phone-book entry is a connection
// profile of a kind a farm PC brings up on purpose (mobile broadband gsm or
// cdma, PPPoE, Bluetooth dial-up, VPN, WireGuard); a connection is an active
// connection of such a profile.  Every call fails (false, or an empty path)
// when NetworkManager is not on the bus.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

namespace faldmark {

struct NmProfile {
    QString name;  // the profile's id, the entry name the user sees
    QString path;  // its settings object
};

struct NmActiveConnection {
    QString name;  // the id of its profile
    QString path;  // the active connection object: the connection's handle
};

class TNmDialUp {
public:
    static const QString kService;

    explicit TNmDialUp(const QDBusConnection& bus);

    // The dial-up profiles in NetworkManager's order.
    bool ListProfiles(QList<NmProfile>* out) const;
    // The active connections of dial-up profiles.
    bool ListActive(QList<NmActiveConnection>* out) const;
    // The dial-up state number of an active connection (see rasstates.h);
    // false when it cannot be read (it has gone).
    bool ConnectionState(const QString& activePath, int* state) const;
    // Brings the profile up; the active connection's path, empty when
    // NetworkManager refuses (the profile lacks its secrets, the modem is
    // missing, ...).
    QString Activate(const QString& profilePath) const;
    bool Deactivate(const QString& activePath) const;

private:
    QDBusConnection bus_;
};

}  // namespace faldmark
