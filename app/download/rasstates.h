// The states a dial goes through, by the numbers the phone book of a
// Windows machine gave them (the download log shows their texts), and how
// NetworkManager's device, VPN and active-connection states map onto them.
#pragma once

#include <QString>

namespace faldmark {

constexpr int kRasOpenPort = 0;
constexpr int kRasConnectDevice = 2;
constexpr int kRasDeviceConnected = 3;
constexpr int kRasAuthenticate = 5;
constexpr int kRasAuthProject = 10;
constexpr int kRasProjected = 18;
constexpr int kRasLogonNetwork = 21;
constexpr int kRasConnected = 8192;
constexpr int kRasDisconnected = 8193;

// "Opening port", ..., "Connected", "Disconnected"; "Unknown state" for any
// other number.
QString RasStateText(int state);

// NetworkManager's states (NMDeviceState, NMVpnConnectionState,
// NMActiveConnectionState) as dial states.
int RasStateOfDevice(unsigned nmDeviceState);
int RasStateOfVpn(unsigned nmVpnState);
// An active connection's own state; while it is activating the state of its
// device (or VPN) tells more, given as detail (-1 when unknown).
int RasStateOfActiveConnection(unsigned nmActiveState, int detail);

}  // namespace faldmark
