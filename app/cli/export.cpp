// faldmark-cli export SITE --from yyyy-mm-dd --to yyyy-mm-dd
//     [--interval SECONDS] [--series NAME,NAME...] [--site-column] OUT.csv
// The site's logged series on a regular time grid, as the window's export
// writes them: every series unless --series names some.
#include <QFileInfo>
#include <algorithm>

#include "airspace/opensite.h"
#include "cli/commands.h"
#include "commands/export.h"
#include "logmgr/logmgr.h"
#include "platform/arguments.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/formats.h"

namespace faldmark::cli {

// Fills a TExportRequest from the arguments, resolves the series names to column indices of the
// site's log, and prints the text that ExportData returns.
int Export(const QStringList& words) {
    TArguments args;
    QString problem;
    if (!SplitArguments(words, {QStringLiteral("--site-column")},
                        {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--interval"),
                         QStringLiteral("--series")},
                        args, problem))
        return Usage(problem);
    if (args.Positional.size() != 2) return Usage(QStringLiteral("export needs SITE and OUT.csv"));
    TExportRequest request;
    if (!ParseDate(args.Value(QStringLiteral("--from")), request.StartDate) ||
        !ParseDate(args.Value(QStringLiteral("--to")), request.EndDate))
        return Usage(QStringLiteral("export needs --from and --to as yyyy-mm-dd"));
    // Equal dates are accepted, giving an export of one day.
    if (request.EndDate < request.StartDate) return Usage(QStringLiteral("--to lies before --from"));
    if (args.Has(QStringLiteral("--interval"))) request.Interval = args.Value(QStringLiteral("--interval"));
    ExportInterval(request.Interval);  // refused before the site is opened

    auto open = OpenSite(args.Positional[0]);
    const TMyLogMgr& logMgr = *open->Site->LogMgr;
    if (args.Has(QStringLiteral("--series"))) {
        // Names are looked up in the order given, and that order is the order of the request's
        // series. The first unknown name stops the export with an Error before anything is
        // written.
        for (const QString& name : SplitCommaText(args.Value(QStringLiteral("--series")))) {
            const int index = logMgr.IndexOfName(name);
            if (index < 0) throw Error(QStringLiteral("The site has no series %1").arg(name));
            request.Series.push_back(index);
        }
    } else {
        // Without --series, every log column from 0 to GetWidth()-1 is exported in log order.
        for (int i = 0; i < logMgr.GetWidth(); ++i) request.Series.push_back(i);
    }
    request.SiteColumn = args.Has(QStringLiteral("--site-column"));
    // Folder is chopped by one character to drop its trailing separator, so fileName() yields the
    // folder's own name: ".../Farm/" becomes "Farm".
    request.SiteName = QFileInfo(open->Site->Folder.chopped(1)).fileName();
    const QFileInfo out(args.Positional[1]);
    // A relative OUT is resolved against the working directory.
    request.Directory = out.absolutePath();
    request.FileName = out.fileName();
    PrintLine(ExportData(*open->Site->LogMgr, request, Formats()));
    return 0;
}

}  // namespace faldmark::cli
