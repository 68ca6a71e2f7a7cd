#!/usr/bin/python3
"""A scripted connection service for the dial-up tests: the part of
NetworkManager's D-Bus interface the program uses (profiles, active
connections, their devices, activate, deactivate), on the bus named by
--address.  The test steers it through com.faldmark.Scripted at /scripted:
which profiles exist, how a profile behaves when brought up, a connection the
system brings up by itself, and the list of calls the program made."""
import argparse

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NM = "org.freedesktop.NetworkManager"
ROOT = "/org/freedesktop/NetworkManager"
PROPS = "org.freedesktop.DBus.Properties"
ACTIVE = NM + ".Connection.Active"
DEVICE = NM + ".Device"
VPN = NM + ".VPN.Connection"
STEP_MS = 250

# Device states a modem goes through when a profile "connects".
RING = [40, 50, 60, 70, 80, 100]


class PropertyObject(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.props = {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[interface][name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.props.get(interface, {}), signature="sv")


class Profile(dbus.service.Object):
    def __init__(self, bus, path, name, kind, bt_type):
        super().__init__(bus, path)
        self.path, self.name, self.kind, self.bt_type = path, name, kind, bt_type
        self.behaviour = "connects"

    @dbus.service.method(NM + ".Settings.Connection", out_signature="a{sa{sv}}")
    def GetSettings(self):
        s = {"connection": dbus.Dictionary({"id": self.name, "type": self.kind,
                                            "uuid": "u-" + self.name}, signature="sv")}
        if self.kind == "bluetooth":
            s["bluetooth"] = dbus.Dictionary({"type": self.bt_type}, signature="sv")
        return dbus.Dictionary(s, signature="sa{sv}")


class Device(PropertyObject):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.props = {DEVICE: {"State": dbus.UInt32(30)}}


class Active(PropertyObject):
    def __init__(self, bus, path, profile, device, state):
        super().__init__(bus, path)
        self.profile, self.device = profile, device
        self.props = {ACTIVE: {
            "Id": dbus.String(profile.name), "Type": dbus.String(profile.kind),
            "Uuid": dbus.String("u-" + profile.name), "State": dbus.UInt32(state),
            "Connection": dbus.ObjectPath(profile.path), "Vpn": dbus.Boolean(False),
            "Devices": dbus.Array([dbus.ObjectPath(device.__dbus_object_path__)], signature="o")}}

    def set_state(self, active_state, device_state):
        self.props[ACTIVE]["State"] = dbus.UInt32(active_state)
        self.device.props[DEVICE]["State"] = dbus.UInt32(device_state)


class Manager(PropertyObject):
    def __init__(self, bus):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.profiles = []
        self.active = []
        self.calls = []
        self.serial = 0
        self.props = {NM: {}}
        self.refresh()

    def refresh(self):
        self.props[NM]["ActiveConnections"] = dbus.Array(
            [dbus.ObjectPath(a.__dbus_object_path__) for a in self.active], signature="o")

    def profile(self, path_or_name):
        for p in self.profiles:
            if p.path == path_or_name or p.name == path_or_name:
                return p
        return None

    def bring_up(self, profile, state, device_state):
        self.serial += 1
        device = Device(self.bus, "%s/Devices/%d" % (ROOT, self.serial))
        a = Active(self.bus, "%s/ActiveConnection/%d" % (ROOT, self.serial), profile, device, state)
        a.set_state(state, device_state)
        self.active.append(a)
        self.refresh()
        return a

    def drop(self, a):
        if a in self.active:
            self.active.remove(a)
            a.remove_from_connection()
            a.device.remove_from_connection()
            self.refresh()

    def run_ring(self, a, behaviour):
        steps = list(RING) if behaviour == "connects" else [40, 50, 60] if behaviour == "hangs" else [40, 50, 120]

        def step():
            if a not in self.active or not steps:
                return False
            dev = steps.pop(0)
            if dev == 100:
                a.set_state(2, 100)
            elif dev == 120:
                a.set_state(4, 120)
                GLib.timeout_add(STEP_MS, lambda: self.drop(a) and False)
                return False
            else:
                a.set_state(1, dev)
            return bool(steps)
        GLib.timeout_add(STEP_MS, step)

    @dbus.service.method(NM, in_signature="ooo", out_signature="o")
    def ActivateConnection(self, connection, device, specific):
        p = self.profile(str(connection))
        self.calls.append("activate " + (p.name if p else str(connection)))
        if p is None or p.behaviour == "refused":
            raise dbus.exceptions.DBusException("No secrets for the connection",
                                                name=NM + ".AgentManager.NoSecrets")
        a = self.bring_up(p, 1, 40)
        self.run_ring(a, p.behaviour)
        return dbus.ObjectPath(a.__dbus_object_path__)

    @dbus.service.method(NM, in_signature="o")
    def DeactivateConnection(self, active):
        for a in list(self.active):
            if a.__dbus_object_path__ == str(active):
                self.calls.append("deactivate " + a.profile.name)
                a.set_state(3, 110)
                GLib.timeout_add(STEP_MS * 2, lambda a=a: self.drop(a) and False)
                return
        raise dbus.exceptions.DBusException("Not active", name=NM + ".ConnectionNotActive")


class Settings(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, ROOT + "/Settings")
        self.manager = manager

    @dbus.service.method(NM + ".Settings", out_signature="ao")
    def ListConnections(self):
        return dbus.Array([dbus.ObjectPath(p.path) for p in self.manager.profiles], signature="o")


class Scripted(dbus.service.Object):
    def __init__(self, bus, manager):
        super().__init__(bus, "/scripted")
        self.bus, self.manager = bus, manager
        self.serial = 0

    @dbus.service.method("com.faldmark.Scripted", in_signature="as")
    def SetProfiles(self, records):
        """Each profile as name, kind and bluetooth type joined by tabs."""
        profiles = [str(r).split("\t") for r in records]
        for p in self.manager.profiles:
            p.remove_from_connection()
        self.manager.profiles = []
        for name, kind, bt in profiles:
            self.serial += 1
            self.manager.profiles.append(
                Profile(self.bus, "%s/Settings/%d" % (ROOT, self.serial), str(name), str(kind), str(bt)))

    @dbus.service.method("com.faldmark.Scripted", in_signature="ss")
    def SetBehaviour(self, name, behaviour):
        """connects, fails, hangs or refused."""
        self.manager.profile(str(name)).behaviour = str(behaviour)

    @dbus.service.method("com.faldmark.Scripted", in_signature="s")
    def BringUp(self, name):
        """The system connects the profile by itself, without a call."""
        self.manager.bring_up(self.manager.profile(str(name)), 2, 100)

    @dbus.service.method("com.faldmark.Scripted", out_signature="as")
    def Calls(self):
        return dbus.Array(self.manager.calls, signature="s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    args = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    manager = Manager(bus)
    Settings(bus, manager)
    Scripted(bus, manager)
    # The name last: the test waits for it.
    name = dbus.service.BusName(NM, bus)
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
