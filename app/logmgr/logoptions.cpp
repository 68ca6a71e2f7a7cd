#include "logmgr/logoptions.h"

#include "platform/inireg.h"

namespace faldmark {

TLogOptions TLogOptions::FromSettings() {
    TIniReg settings(QStringLiteral("Settings"));
    TLogOptions o;
    o.UseLogTime = settings.ReadBool(QStringLiteral("UseLogTime"), false);
    o.AddLogSrc = settings.ReadBool(QStringLiteral("AddLogSrc"), false);
    o.OldLogExt = settings.ReadBool(QStringLiteral("OldLogExt"), false);
    return o;
}

bool TLogOptions::WantsSeriesNames(const QStringList& arguments) {
    return arguments.size() > 1 && arguments[1].contains(u'l');
}

TLogOptions& LogOptions() {
    static TLogOptions options;
    return options;
}

}  // namespace faldmark
