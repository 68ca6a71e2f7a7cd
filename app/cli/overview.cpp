// faldmark-cli overview SITE --period 1|7|14|30 [--csv]: every airspace's
// report values for the last 1, 7, 14 or 30 days, one row per airspace.
#include "airspace/overview.h"
#include "airspace/opensite.h"
#include "cli/commands.h"
#include "cli/table.h"
#include "platform/arguments.h"
#include "sites/site.h"
#include "util/datetime.h"

namespace faldmark::cli {

// Returns 2 for wrong use and 0 once the overview is printed; any failure while opening the site
// comes from OpenSite.
int Overview(const QStringList& words) {
    TArguments args;
    QString problem;
    // --csv takes no value and --period takes one; anything else makes SplitArguments fail with a
    // message in problem.
    if (!SplitArguments(words, {QStringLiteral("--csv")}, {QStringLiteral("--period")}, args, problem))
        return Usage(problem);
    if (args.Positional.size() != 1) return Usage(QStringLiteral("overview needs one SITE"));
    bool ok = false;
    // An empty or non-numeric --period leaves ok false. A number that TabOfPeriod maps to a
    // negative tab is refused as well.
    const int tab = TOverview::TabOfPeriod(args.Value(QStringLiteral("--period")).toInt(&ok));
    if (!ok || tab < 0) return Usage(QStringLiteral("--period needs 1, 7, 14 or 30"));

    auto open = OpenSite(args.Positional[0]);
    TOverview overview;
    overview.Show(*open->Site, tab);
    // CSV output is the grid as it stands, with no caption line, even when the site has no columns
    // or no airspaces.
    if (args.Has(QStringLiteral("--csv"))) {
        PrintCsv(overview.Grid.Rows);
        return 0;
    }
    // Without columns or airspaces there is no period to name.
    if (overview.Columns.empty()) {
        PrintLine(open->Site->Caption() + QStringLiteral(": the site has no overview columns"));
        return 0;
    }
    // The columns are checked first, so a site with neither gets the columns message.
    if (open->Site->Airspaces.empty()) {
        PrintLine(open->Site->Caption() + QStringLiteral(": the site has no airspaces"));
        return 0;
    }
    // A caption line naming the site and the period's start and end, above the table.
    PrintLine(QStringLiteral("%1: %2 to %3").arg(open->Site->Caption(),
                                                  QString::fromStdString(rillog::FormatIsoDateTime(overview.PeriodStart, false)),
                                                  QString::fromStdString(rillog::FormatIsoDateTime(overview.PeriodEnd, false))));
    PrintTable(overview.Grid.Rows);
    return 0;
}

}  // namespace faldmark::cli
