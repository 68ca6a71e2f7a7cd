#include "download/rasstates.h"

#include <array>
#include <utility>

namespace faldmark {

namespace {

constexpr std::array<std::pair<int, const char*>, 28> kTexts{{
    {0, "Opening port"},
    {1, "Port opened"},
    {2, "Connecting device"},
    {3, "Device connected"},
    {4, "All devices connected"},
    {5, "Start authenticating"},
    {6, "Authentication: notify"},
    {7, "Authentication: retry"},
    {8, "Authentication: callback"},
    {9, "Authentication: change password"},
    {10, "Authentication: projecting"},
    {11, "Authentication: link speed"},
    {12, "Authentication: acknowledge"},
    {13, "Authentication: reauthenticate"},
    {14, "Authenticated"},
    {15, "Preparing for callback"},
    {16, "Waiting for modem reset"},
    {17, "Waiting for callback"},
    {18, "Projected"},
    {19, "Start authentication"},
    {20, "Callback complete"},
    {21, "Logging on network"},
    {4096, "Interactive"},
    {4097, "Retry Authentication"},
    {4098, "Callback set by caller"},
    {4099, "Password expired"},
    {8192, "Connected"},
    {8193, "Disconnected"},
}};

}  // namespace

QString RasStateText(int state) {
    for (const auto& [number, text] : kTexts)
        if (number == state) return QLatin1String(text);
    return QStringLiteral("Unknown state");
}

int RasStateOfDevice(unsigned nm) {
    switch (nm) {
        case 40: return kRasOpenPort;         // PREPARE: the modem or link is being readied
        case 50: return kRasConnectDevice;    // CONFIG: dialling, the link being set up
        case 60: return kRasAuthenticate;     // NEED_AUTH: waiting for secrets
        case 70: return kRasAuthProject;      // IP_CONFIG: addresses negotiated (PPP projection)
        case 80: return kRasProjected;        // IP_CHECK: addresses in place
        case 90: return kRasLogonNetwork;     // SECONDARIES: dependent connections coming up
        case 100: return kRasConnected;       // ACTIVATED
        default: return kRasDisconnected;     // UNKNOWN, UNMANAGED, UNAVAILABLE, DISCONNECTED,
                                              // DEACTIVATING, FAILED
    }
}

int RasStateOfVpn(unsigned nm) {
    switch (nm) {
        case 1: return kRasOpenPort;          // PREPARE
        case 2: return kRasAuthenticate;      // NEED_AUTH
        case 3: return kRasConnectDevice;     // CONNECT
        case 4: return kRasAuthProject;       // IP_CONFIG_GET
        case 5: return kRasConnected;         // ACTIVATED
        default: return kRasDisconnected;     // UNKNOWN, FAILED, DISCONNECTED
    }
}

int RasStateOfActiveConnection(unsigned nm, int detail) {
    switch (nm) {
        case 1:  // ACTIVATING: the device or VPN says how far; a connected
                 // device under a connection still activating is the last step
            if (detail < 0 || detail == kRasDisconnected) return kRasOpenPort;
            return detail == kRasConnected ? kRasLogonNetwork : detail;
        case 2: return kRasConnected;        // ACTIVATED
        default: return kRasDisconnected;    // UNKNOWN, DEACTIVATING, DEACTIVATED
    }
}

}  // namespace faldmark
