// faldmark-cli series SITEFOLDER: opens the site's data sources through the
// log manager, as opening the site in the program does, and lists the series.
#include "cli/commands.h"
#include "logmgr/logmgr.h"
#include "logmgr/logoptions.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"

namespace faldmark::cli {

// Returns 2 for wrong use, and 1 when the log manager reports errors even though it listed series.
// A missing folder, a missing site.ini or a site with no series at all ends with an Error.
int Series(const QStringList& args) {
    if (args.size() != 1) return Usage(QStringLiteral("series needs one SITEFOLDER"));
    // The folder ends in a slash, so file names can be joined straight onto it.
    const QString dir = WithSlash(ToSlashes(args[0]));
    if (!DirectoryExists(dir)) throw Error(QStringLiteral("No site folder %1").arg(dir));
    const QString iniPath = FindFileIgnoringCase(dir, QStringLiteral("site.ini"));
    // The lookup can return a path that does not exist, so the file is checked here.
    if (!FileExists(iniPath)) throw Error(QStringLiteral("No site.ini file found in %1").arg(dir));

    TIniFile ini(iniPath);
    // An empty ProcID is passed on as it is when the [Site] section has none.
    const QString procId = ini.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString());
    QStringList definitions;
    // Each key's value in [DataSources] is one data source definition, taken in the order
    // ReadSection gives the keys.
    for (const QString& key : ini.ReadSection(QStringLiteral("DataSources")))
        definitions << ini.ReadString(QStringLiteral("DataSources"), key, QString());

    TLogOptions options = TLogOptions::FromSettings();
    options.CleanupOnClose = false;  // listing the series deletes nothing
    TMyLogMgr logMgr(dir, procId, definitions, false, options);
    // The header is printed before the series are counted, so a site with no series still prints
    // it before the error.
    PrintLine(QStringLiteral("index,name,id,type"));
    for (int i = 0; i < logMgr.GetWidth(); ++i)
        PrintLine(JoinCommaText({QString::number(i), logMgr.Names()[i], logMgr.IDs()[i], logMgr.TypeCodes()[i]}));
    // Thrown only after the header line, so stdout still carries it.
    if (logMgr.GetWidth() == 0) throw Error(QStringLiteral("No series in the data sources of %1").arg(dir));
    return logMgr.Errors().isEmpty() ? 0 : 1;
}

}  // namespace faldmark::cli
