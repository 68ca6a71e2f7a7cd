/*
 * Moves preferences between the settings store, the running program and the dialog's values.
 * LoadPreferences gathers the dialog's starting values from four places: the settings, the host's
 * values in use, the dial-up phone book and the HTTP client settings. SavePreferences writes those
 * values back inside one RegistryBatch and copies them into the host's TProgramSettings, the
 * dial-up object, the log options, the HTTP client and the format functions. ChangeMainLogDir is
 * the step of SavePreferences that moves the main logging directory and brings qkt.dat along. A
 * host without a dial-up object or an HTTP client skips those parts.
 */
#include "shell/preferences.h"

#include "download/ftpbyhttp.h"
#include "download/mnras.h"
#include "logmgr/logoptions.h"
#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "platform/screen.h"
#include "shell/programsettings.h"
#include "shell/startfiles.h"

namespace faldmark {

namespace {

const QString kTemplatesName = QStringLiteral("qkt.dat");

// Turns an ASCII key name into a QString for the settings calls.
QString S(const char* name) { return QLatin1String(name); }

// When the key is already stored, an empty field is still written, as an empty string. Clearing
// the field therefore replaces the earlier value rather than leaving it in place, and whatever is
// written is trimmed.
void WriteWhenGiven(TIniReg& settings, const char* name, const QString& value) {
    // An empty field keeps the built-in default and adds no value.
    if (!value.trimmed().isEmpty() || settings.ValueExists(S(name))) settings.WriteString(S(name), value.trimmed());
}

}  // namespace

// Parses the trimmed text but quotes the text as typed in the message. For the field "Offset (from
// GMT)", " -5 " gives -5, and "2.5" throws "Offset (from GMT): '2.5' is not a valid integer
// value".
int IntegerOfField(const QString& text, const QString& field) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw Error(field + QStringLiteral(": '") + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

void ApplyHttpSettings(TPreferencesHost& host) {
    if (TFtpByHttp* client = host.HttpClient()) client->ApplySettings(ReadHttpClientSettings());
}

// Chart time, orientation, programs and the dial-up service come from the host's values in use;
// the rest come from the settings with the defaults given here. A key that was never stored shows
// as "0" margins, menu style 0, RAS and ISO unchecked, and cross hairs on.
TPreferenceValues LoadPreferences(const TIniReg& settings, TPreferencesHost& host) {
    TPreferenceValues v;
    const TProgramSettings& inUse = host.InUse();
    v.MainLogDir = host.CurrentMainLogDir();
    v.UseLogTime = inUse.UseLogTime;
    v.GMTOffset = QString::number(inUse.GMTOffset);
    v.CrossHairOn = settings.ReadBool(S("CrossHairOn"), true);
    v.PrintLandscape = inUse.PrintLandscape;
    v.LeftMargin = settings.ReadString(S("LeftMargin"), S("0"));
    v.TopMargin = settings.ReadString(S("TopMargin"), S("0"));
    v.RightMargin = settings.ReadString(S("RightMargin"), S("0"));
    v.BottomMargin = settings.ReadString(S("BottomMargin"), S("0"));
    v.UseRAS = settings.ReadBool(S("UseRAS"), false);
    v.MenuStyle = settings.ReadInteger(S("MenuStyle"), 0);
    v.WendalExe = inUse.WendalExe;
    v.CsvEditor = inUse.CsvEditor;

    // The phone book is read again on each load, so entries added since the last opening are
    // offered; without a dial-up object the list stays empty.
    if (TMNRas* ras = host.DialUp()) {
        ras->RefreshEntries();
        v.RasEntries = ras->EntryNames();
    }
    v.RasService = inUse.RasService;

    // The client is given the stored HTTP settings before the same settings are read into the
    // fields.
    ApplyHttpSettings(host);
    const HttpClientSettings http = ReadHttpClientSettings();
    v.HTTPTimeOut = http.timeoutSeconds;
    v.HTTPGetRetries = http.retries;
    v.ProxyServer = http.proxyServer;
    // The port is turned into text because the field holds it as typed.
    v.ProxyPort = QString::number(http.proxyPort);
    v.ProxyAuth = http.proxyAuth;
    v.ProxyUser = http.proxyUser;
    v.ProxyPwd = http.proxyPassword;
    v.IndexServers = settings.ReadString(S("IndexServers"), QString());
    v.MainHost = settings.ReadString(S("MainHost"), QString());
    v.ReportURL = settings.ReadString(S("ReportURL"), QString());
    v.ISOFormatting = settings.ReadBool(S("ISOFormatting"), false);
    return v;
}

void ChangeMainLogDir(const QString& typed, TIniReg& settings, TPreferencesHost& host) {
    // MainLogDirFromAnswer decides the folder; an answer that yields nothing stops here, before
    // any folder is made or any setting is written.
    const QString folder = MainLogDirFromAnswer(typed);
    if (folder.isEmpty()) throw Error(QStringLiteral("No folder was given"));
    EnsureFolder(folder);
    const QString dir = WithSlash(folder);
    const QString current = host.CurrentMainLogDir() + kTemplatesName;
    const QString target = dir + kTemplatesName;
    // The copy happens only when the folder changes and has no templates file in any letter case,
    // so an existing QKT.DAT there is left alone. For example, moving from "/data/logs/" to
    // "/data/new/" when the new folder has no qkt.dat copies the current one over.
    if (target != current && !FileExists(FindFileIgnoringCase(dir, kTemplatesName))) {
        if (FileExists(current))
            CopyFileAtomically(current, target);
        else
            Screen().ShowMessage(
                QStringLiteral("Missing file \"qkt.dat\" which must be located in the Main Logging Directory.  This "
                               "file can be downloaded during routine download, or obtained from your software "
                               "supplier"),
                TScreen::MessageKind::Warning);
    }
    // Stored and passed to the host even after the missing-file warning, so the new folder is used
    // without the templates file.
    settings.WriteString(S("MainLogDir"), dir);
    host.SetMainLogDir(dir);
}

void SavePreferences(const TPreferenceValues& v, bool logTimeChanged, TIniReg& settings, TPreferencesHost& host) {
    // One write of the settings file; what was stored before a failure is
    // kept all the same.
    RegistryBatch batch(settings.File());
    TProgramSettings& inUse = host.InUse();

    if (logTimeChanged)
        Screen().ShowMessage(QStringLiteral("You have changed the log time settings.  To see the change, you will "
                                            "need to reopen the site"),
                             TScreen::MessageKind::Information);

    // A failed folder change is only reported; the rest of the preferences are still saved.
    try {
        ChangeMainLogDir(v.MainLogDir, settings, host);
    } catch (const Error& e) {
        Screen().ShowMessage(QStringLiteral("Failed to change Main Logging Directory: ") + e.Message(),
                             TScreen::MessageKind::Warning);
    }

    // Parsed before either time value is written or put in use, so a bad offset leaves log time
    // and offset as they were.
    const int offset = IntegerOfField(v.GMTOffset, QStringLiteral("Offset (from GMT)"));
    settings.WriteBool(S("UseLogTime"), v.UseLogTime);
    settings.WriteInteger(S("GMTOffset"), offset);
    inUse.UseLogTime = v.UseLogTime;
    inUse.GMTOffset = offset;
    LogOptions().UseLogTime = v.UseLogTime;

    settings.WriteBool(S("CrossHairOn"), v.CrossHairOn);

    settings.WriteBool(S("PrintLandscape"), v.PrintLandscape);
    inUse.PrintLandscape = v.PrintLandscape;

    settings.WriteString(S("LeftMargin"), v.LeftMargin);
    settings.WriteString(S("TopMargin"), v.TopMargin);
    settings.WriteString(S("RightMargin"), v.RightMargin);
    settings.WriteString(S("BottomMargin"), v.BottomMargin);

    settings.WriteInteger(S("MenuStyle"), v.MenuStyle);

    settings.WriteString(S("WendalExe"), v.WendalExe);
    // The stored paths keep what was typed; the values in use receive them through ToSlashes.
    inUse.WendalExe = ToSlashes(v.WendalExe);
    settings.WriteString(S("CsvEditor"), v.CsvEditor);
    inUse.CsvEditor = ToSlashes(v.CsvEditor);

    settings.WriteBool(S("UseRAS"), v.UseRAS);
    settings.WriteString(S("RasService"), v.RasService);
    inUse.RasService = v.RasService;
    // Dialling is on only when a service is also named: UseRAS checked with an empty RasService
    // stores true but leaves dialling off.
    inUse.UseRAS = v.UseRAS && !v.RasService.isEmpty();
    if (TMNRas* ras = host.DialUp()) {
        ras->EntryName = v.RasService;
        ras->DialSwitch = inUse.UseRAS;
    }

    settings.WriteInteger(S("HTTPTimeOut"), v.HTTPTimeOut);
    settings.WriteInteger(S("HTTPGetRetries"), v.HTTPGetRetries);
    settings.WriteString(S("ProxyServer"), v.ProxyServer);
    bool portOk = false;
    // A port field that is empty or not a number leaves the stored port as it was.
    const int port = v.ProxyPort.trimmed().toInt(&portOk);
    if (portOk) settings.WriteInteger(S("ProxyPort"), port);
    settings.WriteBool(S("ProxyAuth"), v.ProxyAuth);
    settings.WriteString(S("ProxyUser"), v.ProxyUser);
    settings.WriteString(S("ProxyPwd"), v.ProxyPwd);
    WriteWhenGiven(settings, "IndexServers", v.IndexServers);
    WriteWhenGiven(settings, "MainHost", v.MainHost);
    WriteWhenGiven(settings, "ReportURL", v.ReportURL);
    // Comes after the HTTP, proxy and server values are written, so the client is given settings
    // read after those writes.
    ApplyHttpSettings(host);

    settings.WriteBool(S("ISOFormatting"), v.ISOFormatting);
    inUse.ISOFormatting = v.ISOFormatting;
    SetISOFormatting(v.ISOFormatting);
    // Only turning ISO on switches the formats here; FormatsChanged then lets open screens follow
    // in either case.
    if (v.ISOFormatting) SwitchToISO();
    host.FormatsChanged();

    // Not reached when the GMT offset throws.
    batch.Commit();
}

}  // namespace faldmark
