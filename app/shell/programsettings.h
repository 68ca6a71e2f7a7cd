// The program settings read from the key "Settings" when the program starts
// and when the preferences are applied, with their defaults.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

class TIniReg;

struct TProgramSettings {
    // Read while the main window is created.
    int Diag = 0;  // bit 2: "Edit Site.ini..." offered, the LAN program gets -X
    bool OldLogExt = false;
    bool AddLogSrc = false;
    QString WendalExe;
    QString AutoPrinter;
    // The CSV editor: a program on the PATH or a path (default: the
    // LibreOffice spreadsheet).
    QString CsvEditor;
    // Read when the formats are set up.
    bool ISOFormatting = false;
    bool Qkr = false;  // the statistics report goes out only when asked for
    // Read by ApplySettings.
    bool UseLogTime = false;
    int GMTOffset = 0;
    bool PrintLandscape = true;
    int ReportInterval = 900;
    QString Version;
    QString RasService;
    bool UseRAS = false;

    static constexpr int kDiagEditSiteIni = 2;
    static const QString kDefaultWendalExe;
    static const QString kNoAutoPrinter;
    static const QString kDefaultCsvEditor;

    void ReadStartValues(const TIniReg& settings);
    void ReadFormatValues(const TIniReg& settings);
    // An empty RasService means the first entry of the phone book; UseRAS
    // is read only when a dial-up entry is known.
    void ReadAppliedValues(const TIniReg& settings, const QStringList& phoneBook = {});
};

}  // namespace faldmark
