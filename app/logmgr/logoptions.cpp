/*
 * Fills the log switches from the read-only settings and the command line, and holds the one
 * program-wide set.
 */
#include "logmgr/logoptions.h"

#include "platform/commandline.h"
#include "platform/inireg.h"

namespace faldmark {

TLogOptions TLogOptions::FromSettings() {
    TIniReg settings(QStringLiteral("Settings"), RegistryFile(), TIniReg::kReadOnly);
    TLogOptions o;
    o.UseLogTime = settings.ReadBool(QStringLiteral("UseLogTime"), false);
    o.AddLogSrc = settings.ReadBool(QStringLiteral("AddLogSrc"), false);
    o.OldLogExt = settings.ReadBool(QStringLiteral("OldLogExt"), false);
    return o;
}

bool TLogOptions::WantsSeriesNames(const QStringList& arguments) {
    return TCommandLine(arguments).WantsSeriesNames();
}

TLogOptions& LogOptions() {
    // Made on the first call and shared by every caller, so changes made through the reference
    // reach every later log manager.
    static TLogOptions options;
    return options;
}

}  // namespace faldmark
