/*
 * Fills the settings in three groups from a TIniReg the caller has already opened, each group read
 * at its own moment. Every key that is absent takes the default given here. ReadAppliedValues also
 * needs the caller's phone book so it can pick a dial-up entry.
 */
#include "shell/programsettings.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/inireg.h"

namespace faldmark {

const QString TProgramSettings::kDefaultWendalExe = QStringLiteral("\\Program Files\\Vostrel\\Wendal\\WendalXP.exe");
const QString TProgramSettings::kNoAutoPrinter = QStringLiteral("No AutoPrinter Set");
const QString TProgramSettings::kDefaultCsvEditor = QStringLiteral("localc");

void TProgramSettings::ReadStartValues(const TIniReg& s) {
    Diag = s.ReadInteger(QStringLiteral("Diag"), 0);
    OldLogExt = s.ReadBool(QStringLiteral("OldLogExt"), false);
    AddLogSrc = s.ReadBool(QStringLiteral("AddLogSrc"), false);
    // Only WendalExe is passed through ToSlashes; AutoPrinter and CsvEditor are kept exactly as
    // stored.
    WendalExe = ToSlashes(s.ReadString(QStringLiteral("WendalExe"), kDefaultWendalExe));
    AutoPrinter = s.ReadString(QStringLiteral("AutoPrinter"), kNoAutoPrinter);
    CsvEditor = s.ReadString(QStringLiteral("CsvEditor"), kDefaultCsvEditor);
}

void TProgramSettings::ReadFormatValues(const TIniReg& s) {
    ISOFormatting = s.ReadBool(QStringLiteral("ISOFormatting"), false);
    Qkr = s.ReadBool(QStringLiteral("Qkr"), false);
}


void TProgramSettings::ReadAppliedValues(const TIniReg& s, const QStringList& phoneBook) {
    UseLogTime = s.ReadBool(QStringLiteral("UseLogTime"), false);
    GMTOffset = s.ReadInteger(QStringLiteral("GMTOffset"), 0);
    PrintLandscape = s.ReadBool(QStringLiteral("PrintLandscape"), true);
    ReportInterval = s.ReadInteger(QStringLiteral("ReportInterval"), 900);
    Version = s.ReadString(QStringLiteral("Version"), QString());
    RasService = s.ReadString(QStringLiteral("RasService"), QString());
    // Example: with no stored RasService and the phone book {"Home", "Work"}, RasService becomes
    // "Home". With an empty phone book, RasService stays empty and UseRAS is not read, so it keeps
    // whatever value it had before.
    if (RasService.isEmpty() && !phoneBook.isEmpty()) RasService = phoneBook.first();
    if (!RasService.isEmpty()) UseRAS = s.ReadBool(QStringLiteral("UseRAS"), false);
}

}  // namespace faldmark
