// The preferences as OK stores and applies them: the main logging
// directory with its qkt.dat, the order of the steps and where a failure
// stops them, every setting under its name, and what takes effect at once.
#include "shell/preferences.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>

#include "download/ftpbyhttp.h"
#include "download/mnras.h"
#include "logmgr/logoptions.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/inireg.h"
#include "recordingscreen.h"
#include "shell/programsettings.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// The exact warning expected when a new main logging directory ends up with no qkt.dat; it is
// compared whole against what the recording screen caught.
const QString kMissingTemplates = QStringLiteral(
    "Missing file \"qkt.dat\" which must be located in the Main Logging Directory.  This file can be downloaded "
    "during routine download, or obtained from your software supplier");

// Stands in for the main window: it records each directory set, counts format changes and keeps
// the printer orientation, and it hands out the dial-up and HTTP clients, which stay null unless a
// test sets them.
class FakeHost : public TPreferencesHost {
public:
    QString dir;
    QStringList dirsSet;
    TProgramSettings inUse;
    TMNRas* ras = nullptr;
    TFtpByHttp* http = nullptr;
    int formatsChanged = 0;
    bool printerLandscape = true;  // what the next printout will use

    QString CurrentMainLogDir() const override { return dir; }
    void SetMainLogDir(const QString& d) override {
        dir = d;
        dirsSet << d;
    }
    TProgramSettings& InUse() override { return inUse; }
    TMNRas* DialUp() override { return ras; }
    TFtpByHttp* HttpClient() override { return http; }
    void FormatsChanged() override { ++formatsChanged; }
    bool PrintLandscape() const override { return printerLandscape; }
    void SetPrintLandscape(bool landscape) override { printerLandscape = landscape; }
};

class PreferencesTest : public ::testing::Test {
protected:
    TempDir tmp;
    QString root = Q(tmp.path());
    RecordingScreen screen;
    FakeHost host;

    void SetUp() override {
        // Points the settings store at a registry file in this test's temporary folder, so the
        // Settings section that each test reads and writes starts empty and is its own.
        qputenv("FALDMARK_REGISTRY", (root + QStringLiteral("registry.reg")).toUtf8());
        host.dir = root + QStringLiteral("old/");
        QDir().mkpath(host.dir);
        // The program's WendalExe starts at the built-in default, which the defaults test expects
        // LoadPreferences to show.
        host.inUse.WendalExe = TProgramSettings::kDefaultWendalExe;
    }
    void TearDown() override {
        qunsetenv("FALDMARK_REGISTRY");
        // ISO formatting and the locale are global, so they are put back after every test to keep
        // one test's formats out of the next.
        SetISOFormatting(false);
        RestoreLocale(true);
    }
    static TIniReg Settings() { return TIniReg(QStringLiteral("Settings")); }
    // Loaded fills the dialog's values from the store and the host as when the dialog opens; Save
    // applies them as OK does, with logTimeChanged telling it that the log time settings were
    // edited.
    TPreferenceValues Loaded() {
        TIniReg s = Settings();
        return LoadPreferences(s, host);
    }
    void Save(const TPreferenceValues& v, bool logTimeChanged = false) {
        TIniReg s = Settings();
        SavePreferences(v, logTimeChanged, s, host);
    }
};

}  // namespace

TEST_F(PreferencesTest, ANewMainLoggingDirectoryGetsTheCurrentQktDat) {
    struct Case {
        const char* what;
        const char* oldTemplates;  // null: none in the current folder
        const char* newTemplates;  // null: none in the new folder
        const char* folder;        // below the temporary folder
        const char* expectTemplates;
        bool warned;
    } cases[] = {
        {"copied into a folder that is made", "[old]", nullptr, "new/made", "[old]", false},
        {"its own kept", "[old]", "[mine]", "own", "[mine]", false},
        {"none anywhere: the warning", nullptr, nullptr, "empty", nullptr, true},
        {"the same folder", nullptr, nullptr, "old", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.messages.clear();
        // Save moved the host to the previous case's folder, and that case may have left a qkt.dat
        // in old/, so both are reset before each case.
        host.dir = root + QStringLiteral("old/");
        QFile::remove(host.dir + QStringLiteral("qkt.dat"));
        if (c.oldTemplates) tmp.Write("old/qkt.dat", c.oldTemplates);
        const QString folder = root + QLatin1String(c.folder);
        if (c.newTemplates) tmp.Write(std::string(c.folder) + "/qkt.dat", c.newTemplates);
        TPreferenceValues v = Loaded();
        EXPECT_EQ(v.MainLogDir, root + QStringLiteral("old/"));
        // Save appends the missing "/" before it hands the folder to the host and stores it, as
        // the next two checks show.
        v.MainLogDir = folder;  // typed without the trailing "/"
        Save(v);
        EXPECT_EQ(host.dir, folder + u'/');
        EXPECT_EQ(Settings().ReadString(QStringLiteral("MainLogDir"), QString()), folder + u'/');
        // An absent file reads as "<missing>", so a null expectation checks that no qkt.dat was
        // made; in the same-folder case nothing is copied and no warning appears, even though no
        // qkt.dat exists.
        const std::string templates = ReadBytes((folder + QStringLiteral("/qkt.dat")).toStdString());
        EXPECT_EQ(templates, c.expectTemplates ? c.expectTemplates : "<missing>");
        EXPECT_EQ(screen.messages.contains(kMissingTemplates), c.warned) << screen.messages.join("|").toStdString();
        if (c.oldTemplates) {
            // Copying into the new folder leaves the old folder's qkt.dat untouched.
            EXPECT_EQ(ReadBytes(tmp.file("old/qkt.dat")), c.oldTemplates) << "the old one stays";
        }
    }
}

TEST_F(PreferencesTest, AFolderThatCannotBeMadeIsReportedAndTheOtherStepsGoOn) {
    // A plain file called afile makes afile/sub impossible to create as a folder.
    tmp.Write("afile", "x");
    TPreferenceValues v = Loaded();
    v.MainLogDir = root + QStringLiteral("afile/sub");
    v.CrossHairOn = false;
    v.ISOFormatting = true;
    Save(v);
    // The only message is the directory failure, shown as a warning; the host keeps old/ and
    // MainLogDir is not written, yet CrossHairOn and ISOFormatting are still stored.
    ASSERT_EQ(screen.messages.size(), 1);
    EXPECT_TRUE(screen.messages[0].startsWith(QStringLiteral("Failed to change Main Logging Directory: ")))
        << screen.messages[0].toStdString();
    EXPECT_EQ(screen.kinds[0], TScreen::MessageKind::Warning);
    EXPECT_EQ(host.dir, root + QStringLiteral("old/"));
    EXPECT_FALSE(Settings().ValueExists(QStringLiteral("MainLogDir")));
    EXPECT_FALSE(Settings().ReadBool(QStringLiteral("CrossHairOn"), true));
    EXPECT_TRUE(Settings().ReadBool(QStringLiteral("ISOFormatting"), false));
}

TEST_F(PreferencesTest, ABadOffsetInUseStoresNothingAndOneThatIsOffIsIgnored) {
    const QString logTimeMessage = QStringLiteral(
        "You have changed the log time settings.  To see the change, you will need to reopen the site");
    const struct {
        const char* what;
        bool useLogTime;
        const char* offset;
        const char* refusal;  // null: stored
        int stored;
    } cases[] = {
        {"in use, not a whole number", false, "2h", "Offset (from GMT): '2h' is not a valid integer value", 0},
        {"in use, empty", false, "", "Offset (from GMT): '' is not a valid integer value", 0},
        {"off under logger time: the offset in use stays", true, "2h", nullptr, 5},
        {"a whole number with blanks", false, " -3 ", nullptr, -3},
        {"a whole number under logger time", true, "4", nullptr, 4},
    };
    // Each case starts from an empty store, since the registry file is removed, and from a program
    // using computer time with offset 5, so a refused save is easy to tell from a stored one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(root + QStringLiteral("registry.reg"));
        screen.messages.clear();
        host.dir = root + QStringLiteral("old/");
        host.inUse.UseLogTime = false;
        host.inUse.GMTOffset = 5;
        TPreferenceValues v = Loaded();
        v.MainLogDir = root + QStringLiteral("next");
        v.UseLogTime = c.useLogTime;
        // The offset arrives as typed text: " -3 " is trimmed and stored as -3, while "2h" under
        // logger time is not parsed at all and the offset in use, 5, is kept.
        v.GMTOffset = QLatin1String(c.offset);
        v.CrossHairOn = false;
        v.ISOFormatting = true;
        if (c.refusal) {
            // The refusal is an Error thrown before any step runs; its message names the field and
            // quotes the typed text, the empty text included.
            try {
                Save(v, true);
                ADD_FAILURE() << "stored";
            } catch (const Error& e) {
                EXPECT_EQ(e.Message(), QLatin1String(c.refusal));
            }
            // Nothing said, nothing stored, nothing in use changed: the
            // dialog stays open with all that was typed.
            EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
            EXPECT_EQ(host.dir, root + QStringLiteral("old/"));
            // Even fields unrelated to the offset must be absent, which shows that the check comes
            // before every write.
            for (const char* key : {"MainLogDir", "UseLogTime", "GMTOffset", "CrossHairOn", "ISOFormatting", "ProxyPwd"})
                EXPECT_FALSE(Settings().ValueExists(QLatin1String(key))) << key;
            EXPECT_FALSE(host.inUse.UseLogTime);
            EXPECT_EQ(host.inUse.GMTOffset, 5);
            EXPECT_FALSE(ISOFormatting());
            continue;
        }
        Save(v, true);
        ASSERT_FALSE(screen.messages.isEmpty());
        // With logTimeChanged set, the information message about reopening the site comes before
        // any message from the other steps.
        EXPECT_EQ(screen.messages[0], logTimeMessage) << "the message comes first";
        EXPECT_EQ(screen.kinds[0], TScreen::MessageKind::Information);
        EXPECT_EQ(host.dir, root + QStringLiteral("next/"));
        EXPECT_EQ(Settings().ReadInteger(QStringLiteral("GMTOffset"), 99), c.stored);
        EXPECT_EQ(host.inUse.GMTOffset, c.stored);
        EXPECT_EQ(Settings().ReadBool(QStringLiteral("UseLogTime"), !c.useLogTime), c.useLogTime);
        EXPECT_EQ(host.inUse.UseLogTime, c.useLogTime);
        // Save also updates the shared LogOptions, which the fixture does not reset, so it is set
        // back after the loop.
        EXPECT_EQ(LogOptions().UseLogTime, c.useLogTime);
        EXPECT_FALSE(Settings().ReadBool(QStringLiteral("CrossHairOn"), true));
        EXPECT_TRUE(Settings().ReadBool(QStringLiteral("ISOFormatting"), false));
        // This case turned ISO formatting on, so the formats are put back before the next case
        // checks ISOFormatting() again.
        SetISOFormatting(false);
        RestoreLocale(true);
    }
    LogOptions().UseLogTime = false;

    // Without the flag there is no message.
    screen.messages.clear();
    TPreferenceValues v = Loaded();
    // Without the log time flag there is no message, not even when the values are unchanged.
    Save(v, false);
    EXPECT_TRUE(screen.messages.isEmpty());
}

TEST_F(PreferencesTest, ThePrinterShowsAndTakesTheOrientationAtOnce) {
    // The dialog shows what the next printout uses, whatever the setting.
    Settings().WriteBool(QStringLiteral("PrintLandscape"), false);
    host.inUse.PrintLandscape = false;
    // Both the stored setting and the program's value say portrait while the printer set-up says
    // landscape; Loaded takes the printer's orientation.
    host.printerLandscape = true;  // landscape chosen in the printer set-up
    TPreferenceValues v = Loaded();
    EXPECT_TRUE(v.PrintLandscape);
    // False, true, false checks both directions, and that the printer, the program's value, the
    // store and the next load all follow on each save.
    for (bool landscape : {false, true, false}) {
        v.PrintLandscape = landscape;
        Save(v);
        EXPECT_EQ(host.printerLandscape, landscape);
        EXPECT_EQ(host.inUse.PrintLandscape, landscape);
        EXPECT_EQ(Settings().ReadBool(QStringLiteral("PrintLandscape"), !landscape), landscape);
        EXPECT_EQ(Loaded().PrintLandscape, landscape);
    }
}

TEST_F(PreferencesTest, EverySettingIsStoredUnderItsNameAndLoadsBackAsTyped) {
    TPreferenceValues v = Loaded();
    // The defaults of a new installation.
    EXPECT_FALSE(v.UseLogTime);
    EXPECT_EQ(v.GMTOffset, QStringLiteral("0"));
    EXPECT_TRUE(v.CrossHairOn);
    EXPECT_TRUE(v.PrintLandscape);
    EXPECT_EQ(v.LeftMargin, QStringLiteral("0"));
    EXPECT_EQ(v.HTTPTimeOut, 20);
    EXPECT_EQ(v.HTTPGetRetries, 5);
    EXPECT_EQ(v.ProxyPort, QStringLiteral("8080"));
    EXPECT_EQ(v.MenuStyle, 0);
    EXPECT_EQ(v.WendalExe, TProgramSettings::kDefaultWendalExe);

    v.MainLogDir = root + QStringLiteral("old/");
    v.GMTOffset = QStringLiteral("1");
    v.CrossHairOn = false;
    v.PrintLandscape = false;
    v.LeftMargin = QStringLiteral("0.5");
    v.TopMargin = QStringLiteral("1");
    // Stored unchanged here under the default formats, whereas under German formats a typed comma
    // is turned into a point.
    v.RightMargin = QStringLiteral("0,75");  // as typed
    v.BottomMargin = QStringLiteral("2");
    v.UseRAS = true;
    v.RasService = QStringLiteral("Farm GSM");
    v.HTTPTimeOut = 45;
    v.HTTPGetRetries = 7;
    v.ProxyServer = QStringLiteral("proxy.farm");
    v.ProxyPort = QStringLiteral("3128");
    v.ProxyAuth = true;
    v.ProxyUser = QStringLiteral("anna");
    v.ProxyPwd = QStringLiteral("s3cret");
    v.IndexServers = QStringLiteral("a.example.org,b.example.org:81");
    v.MainHost = QStringLiteral("files.example.org");
    v.ReportURL = QStringLiteral("https://files.example.org/report");
    v.MenuStyle = 2;
    v.WendalExe = QStringLiteral("/opt/wendal/wendal");
    v.CsvEditor = QStringLiteral("/usr/bin/gnumeric");
    Save(v);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join("|").toStdString();

    const TIniReg s = Settings();
    // GMTOffset and ProxyPort are typed as text but stored as integers, which the int entries here
    // check.
    const struct {
        const char* name;
        QVariant value;
    } stored[] = {
        {"GMTOffset", 1},         {"CrossHairOn", false},        {"PrintLandscape", false},
        {"LeftMargin", "0.5"},    {"TopMargin", "1"},            {"RightMargin", "0,75"},
        {"BottomMargin", "2"},    {"UseRAS", true},              {"RasService", "Farm GSM"},
        {"HTTPTimeOut", 45},      {"HTTPGetRetries", 7},         {"ProxyServer", "proxy.farm"},
        {"ProxyPort", 3128},      {"ProxyAuth", true},           {"ProxyUser", "anna"},
        {"ProxyPwd", "s3cret"},   {"MenuStyle", 2},              {"WendalExe", "/opt/wendal/wendal"},
        {"CsvEditor", "/usr/bin/gnumeric"}, {"IndexServers", "a.example.org,b.example.org:81"},
        {"MainHost", "files.example.org"},  {"ReportURL", "https://files.example.org/report"},
        {"UseLogTime", false},    {"ISOFormatting", false},
    };
    for (const auto& e : stored) {
        SCOPED_TRACE(e.name);
        const QString name = QLatin1String(e.name);
        // Each reader gets a default that differs from the expected value, the opposite bool or
        // -1, so a missing key fails instead of passing by chance.
        if (e.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(s.ReadBool(name, !e.value.toBool()), e.value.toBool());
        else if (e.value.typeId() == QMetaType::Int)
            EXPECT_EQ(s.ReadInteger(name, -1), e.value.toInt());
        else
            EXPECT_EQ(s.ReadString(name, QString()), e.value.toString());
    }
    // The values in use follow.
    EXPECT_FALSE(host.inUse.PrintLandscape);
    EXPECT_EQ(host.inUse.WendalExe, QStringLiteral("/opt/wendal/wendal"));
    EXPECT_EQ(host.inUse.CsvEditor, QStringLiteral("/usr/bin/gnumeric"));
    EXPECT_EQ(host.inUse.RasService, QStringLiteral("Farm GSM"));
    EXPECT_TRUE(host.inUse.UseRAS);

    // Loading again gives back the typed text, such as "0,75" and the password, not a reformatted
    // one.
    const TPreferenceValues back = Loaded();
    EXPECT_EQ(back.LeftMargin, v.LeftMargin);
    EXPECT_EQ(back.RightMargin, v.RightMargin);
    EXPECT_EQ(back.ProxyPwd, v.ProxyPwd);
    EXPECT_EQ(back.ProxyPort, v.ProxyPort);
    EXPECT_EQ(back.HTTPTimeOut, 45);
    EXPECT_EQ(back.MenuStyle, 2);
    EXPECT_EQ(back.MainHost, v.MainHost);
    EXPECT_EQ(back.RasService, v.RasService);
    EXPECT_FALSE(back.PrintLandscape);
    EXPECT_FALSE(back.CrossHairOn);
}

TEST_F(PreferencesTest, APortThatIsNotANumberLeavesTheStoredPort) {
    TPreferenceValues v = Loaded();
    v.ProxyPort = QStringLiteral("3128");
    Save(v);
    // An empty port is not a number, so this save leaves 3128 stored rather than writing 0 or
    // refusing.
    v.ProxyPort = QString();
    Save(v);
    EXPECT_EQ(Settings().ReadInteger(QStringLiteral("ProxyPort"), 0), 3128);
}

TEST_F(PreferencesTest, EmptyServerFieldsKeepTheBuiltInServersWithoutAddingValues) {
    TPreferenceValues v = Loaded();
    // With the server fields empty, the first save writes none of the three keys.
    Save(v);
    for (const char* name : {"IndexServers", "MainHost", "ReportURL"})
        EXPECT_FALSE(Settings().ValueExists(QLatin1String(name))) << name;
    v.MainHost = QStringLiteral("files.example.org");
    Save(v);
    v.MainHost.clear();
    Save(v);
    // A value once given is cleared, which reads as the built-in host.
    EXPECT_EQ(Settings().ReadString(QStringLiteral("MainHost"), QStringLiteral("x")), QString());
}

// The timeout in seconds becomes the client's read timeout in milliseconds, 35 giving 35000 and
// 100 giving 100000; retries pass through unchanged, 0 included.
TEST_F(PreferencesTest, HttpSettingsReachTheClientWhenLoadedAndAfterOk) {
    TFtpByHttp client;
    host.http = &client;
    Settings().WriteInteger(QStringLiteral("HTTPTimeOut"), 35);
    Settings().WriteInteger(QStringLiteral("HTTPGetRetries"), 3);
    TPreferenceValues v = Loaded();
    EXPECT_EQ(client.ReadTimeout(), 35000);
    EXPECT_EQ(client.Retries(), 3);
    v.HTTPTimeOut = 100;
    v.HTTPGetRetries = 0;
    Save(v);
    EXPECT_EQ(client.ReadTimeout(), 100000);
    EXPECT_EQ(client.Retries(), 0);
}

// The bus address names a socket that does not exist, so the dial-up client finds no phone book
// entries.
TEST_F(PreferencesTest, TheDialUpEntryIsDialledOnlyWhenNamedAndTicked) {
    // A phone book that cannot be read: no entries.
    TMNRas ras(QDBusConnection::connectToBus(QStringLiteral("unix:path=") + root + QStringLiteral("nobus"),
                                             QStringLiteral("prefs-nobus")));
    host.ras = &ras;
    const struct {
        bool ticked;
        const char* name;
        bool dial;
    } cases[] = {{true, "Farm GSM", true}, {false, "Farm GSM", false}, {true, "", false}};
    for (const auto& c : cases) {
        TPreferenceValues v = Loaded();
        EXPECT_TRUE(v.RasEntries.isEmpty());
        v.UseRAS = c.ticked;
        v.RasService = QLatin1String(c.name);
        Save(v);
        // DialSwitch is set only when the box is ticked and a name is given, while EntryName takes
        // the typed name in all three cases.
        EXPECT_EQ(ras.DialSwitch, c.dial) << c.name << c.ticked;
        EXPECT_EQ(ras.EntryName, QLatin1String(c.name));
    }
    // The fixture's host outlives the local ras, so its pointer is cleared first.
    host.ras = nullptr;
    // A named connection lives on in Qt's bus manager until it is let go.
    QDBusConnection::disconnectFromBus(QStringLiteral("prefs-nobus"));
}

TEST_F(PreferencesTest, IsoFormattingSwitchesTheFormatsAtOnce) {
    // German formats use a comma as decimal separator, and RestoreLocale(true) makes sure the
    // formats start unswitched.
    InitFormats(QLocale(QLocale::German, QLocale::Germany));
    RestoreLocale(true);
    ASSERT_FALSE(FormatsSwitched());
    TPreferenceValues v = Loaded();
    v.ISOFormatting = true;
    Save(v);
    EXPECT_TRUE(FormatsSwitched());
    EXPECT_TRUE(ISOFormatting());
    EXPECT_TRUE(host.inUse.ISOFormatting);
    EXPECT_EQ(Formats().DecimalSeparator, u'.');
    // Switching ISO formatting on at OK changes the decimal separator to a point at once and tells
    // the host at least once.
    EXPECT_GE(host.formatsChanged, 1);
}

TEST_F(PreferencesTest, MarginsShowAsTheUserWritesNumbersAndAreStoredWithAPoint) {
    InitFormats(QLocale(QLocale::German, QLocale::Germany));
    Settings().WriteString(QStringLiteral("LeftMargin"), QStringLiteral("0.75"));
    TPreferenceValues v = Loaded();
    // A margin stored with a point is shown with the current separator: "0.75" appears as "0,75"
    // under German formats, typed "1,5" is stored as "1.5", and "2" stays "2".
    EXPECT_EQ(v.LeftMargin, QStringLiteral("0,75"));
    v.TopMargin = QStringLiteral("1,5");
    v.RightMargin = QStringLiteral("2");
    Save(v);
    EXPECT_EQ(Settings().ReadString(QStringLiteral("LeftMargin"), QString()), QStringLiteral("0.75"));
    EXPECT_EQ(Settings().ReadString(QStringLiteral("TopMargin"), QString()), QStringLiteral("1.5"));
    EXPECT_EQ(Settings().ReadString(QStringLiteral("RightMargin"), QString()), QStringLiteral("2"));
    // With ISO formatting the screen has "." too.
    SetISOFormatting(true);
    // With ISO formatting on, the screen uses a point as well.
    EXPECT_EQ(Loaded().TopMargin, QStringLiteral("1.5"));
    // Sets the formats back to the C locale, so later tests do not see German separators.
    InitFormats(QLocale::c());
}
