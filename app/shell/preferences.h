// The program's preferences: the settings the preferences dialog shows and
// edits, read from the key "Settings" and the values in use, and the steps
// that store them and put them into effect when the user says OK.  The
// dialog only shows the values and hands them back.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

class TFtpByHttp;
class TIniReg;
class TMNRas;
struct TProgramSettings;

struct TPreferenceValues {
    // General
    QString MainLogDir;
    // Charts
    bool UseLogTime = false;
    QString GMTOffset = QStringLiteral("0");  // hours, as typed
    bool CrossHairOn = true;
    bool PrintLandscape = true;
    // Inches, as typed.
    QString LeftMargin = QStringLiteral("0");
    QString TopMargin = QStringLiteral("0");
    QString RightMargin = QStringLiteral("0");
    QString BottomMargin = QStringLiteral("0");
    // Download
    bool UseRAS = false;
    QString RasService;
    QStringList RasEntries;  // the phone book, shown to choose from
    int HTTPTimeOut = 20;
    int HTTPGetRetries = 5;
    QString ProxyServer;
    QString ProxyPort = QStringLiteral("8080");  // as typed
    bool ProxyAuth = false;
    QString ProxyUser;
    QString ProxyPwd;  // a secret: never logged or shown in a message
    // The maker's servers; empty: the built-in default.
    QString IndexServers;
    QString MainHost;
    QString ReportURL;
    // Misc
    bool ISOFormatting = false;
    int MenuStyle = 0;  // Enhanced, Flat, Standard
    QString WendalExe;
    QString CsvEditor;
};

// The part of the running program the preferences change.  The main window
// is one; tests have their own.
class TPreferencesHost {
public:
    virtual ~TPreferencesHost() = default;
    virtual QString CurrentMainLogDir() const = 0;
    // The main logging directory is now dir (ending in "/"): the shared
    // templates file is opened from there again.
    virtual void SetMainLogDir(const QString& dir) = 0;
    // The values in use (log time, GMT offset, orientation, programs, dial-up
    // entry, ISO formatting).
    virtual TProgramSettings& InUse() = 0;
    // Null while the program has none.
    virtual TMNRas* DialUp() = 0;
    virtual TFtpByHttp* HttpClient() = 0;
    // The date and number formats changed: screens showing them follow.
    virtual void FormatsChanged() = 0;
};

// Up-down ranges of the download page.
struct TPreferenceLimits {
    static constexpr int kTimeoutMax = 300;
    static constexpr int kTimeoutStep = 5;
    static constexpr int kRetriesMax = 20;
    static constexpr int kPortDigits = 6;
};

// The values as the dialog shows them when it opens: the values in use,
// the settings, the phone book (read again) and the HTTP client's settings,
// which are applied to the client on the way.
TPreferenceValues LoadPreferences(const TIniReg& settings, TPreferencesHost& host);

// OK: stores the values and puts them into effect, in this order: the
// log-time message (when logTimeChanged), the main logging directory (a
// failure is shown as a warning and the steps go on), log time and GMT
// offset, cross hairs, orientation, margins, menu style, the programs, the
// dial-up entry, the HTTP and proxy settings (applied to the client), ISO
// formatting.  A GMT offset that is not a whole number throws Error, and
// nothing after the main logging directory is stored.
void SavePreferences(const TPreferenceValues& values, bool logTimeChanged, TIniReg& settings,
                     TPreferencesHost& host);

// The main logging directory step: the folder is made when missing; when it
// differs from the current one and has no qkt.dat, the current qkt.dat is
// copied there, or the user is warned that it is missing.  Throws Error when
// the folder cannot be used.
void ChangeMainLogDir(const QString& typed, TIniReg& settings, TPreferencesHost& host);

// Reads the HTTP client's settings and applies them to the client when
// there is one.
void ApplyHttpSettings(TPreferencesHost& host);

// A whole number as typed in the field (blanks around it allowed); throws
// Error "<field>: 'text' is not a valid integer value" for anything else.
int IntegerOfField(const QString& text, const QString& field);

}  // namespace faldmark
