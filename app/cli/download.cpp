// faldmark-cli download: the download run without a window, for a farm PC
// or an integrator downloading from cron.  Prints each line of the download
// log as it is written and, at the end, one line per site on stderr (files
// fetched, files failed and the first reason).  Exits 0 only when every site
// was reached and every file it listed arrived, else 1 once the run has
// done all it can (another run already under way: 1 at once, nothing
// touched).  Ctrl+C or SIGTERM cancel the run the way the window's Cancel
// button does.
#include <cstdio>

#include "cli/commands.h"
#include "download/downloadrun.h"
#include "platform/folders.h"
#include "platform/registryfile.h"
#include "shell/termsignals.h"
#include "sites/sites.h"

namespace faldmark::cli {

int Download(const QStringList& args) {
    bool all = false, listed = false, force = false;
    QStringList named;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--all")) all = true;
        else if (arg == QLatin1String("--listed")) listed = true;
        else if (arg == QLatin1String("--force-site-files")) force = true;
        else if (arg.startsWith(QLatin1String("--"))) return Usage(QStringLiteral("download: unknown option %1").arg(arg));
        else named << arg;
    }
    if (int(all) + int(listed) + int(!named.isEmpty()) > 1)
        return Usage(QStringLiteral("download takes one of --all, --listed or site names"));

    const TDownloadSettings settings = TDownloadSettings::Read();
    RegistryBatch settingsBatch;
    bool conversionFailed = false;
    const TSiteList sites = LoadSites(TProgramFolders::Standard(), RegistryFile(), &conversionFailed);
    settingsBatch.Commit();
    if (conversionFailed) return 1;

    TDownloadSelection selection{TDownloadSelection::kSelected, {}};
    if (all) selection.Flags = TDownloadSelection::kAllSites;
    if (listed) selection = {TDownloadSelection::kFileList, ReadDownloadList(settings.mainLogDir)};
    if (!named.isEmpty()) {
        for (const QString& name : named)
            if (!FindSite(sites, name)) {
                std::fprintf(stderr, "faldmark-cli: download: no registered site %s\n", qPrintable(name));
                return 1;
            }
        selection = {TDownloadSelection::kFileList, named};
    }

    TFtpByHttp client;
    TDownloadRun run(client);
    run.SetSettings(settings);
    std::vector<TRegSite*> order;
    for (const auto& site : sites) order.push_back(site.get());
    run.SetSites(order, selection);
    if (force) run.ForceSiteFiles();
    QObject::connect(&run, &TDownloadRun::logLine, [](const QString& line) {
        PrintLine(line);
        std::fflush(stdout);
    });
    QObject::connect(&run, &TDownloadRun::updateFetched, [](const QString& path) {
        std::fprintf(stderr, "faldmark-cli: the program update was stored as %s (not run)\n", qPrintable(path));
    });
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Terminate, &run, [&run](int) { run.Cancel(); });

    TDownloadOutcome outcome;
    bool failed = false;
    try {
        outcome = run.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "faldmark-cli: download failed: %s\n", e.what());
        outcome = run.LastOutcome();
        failed = true;
    }
    if (!failed && outcome.sites.empty())
        std::fprintf(stderr, "faldmark-cli: download: no site is selected for download\n");
    if (outcome.cancelled) std::fprintf(stderr, "faldmark-cli: download cancelled\n");
    for (const TSiteOutcome& site : outcome.sites) {
        if (!site.finished)
            std::fprintf(stderr, "faldmark-cli: site %s did not finish (stage %d): %s\n", qPrintable(site.name), site.stage,
                         qPrintable(site.problem));
        else if (site.failedFiles > 0)
            std::fprintf(stderr, "faldmark-cli: site %s: %u fetched, %d failed (fetched again by the next run): %s\n",
                         qPrintable(site.name), site.filesFetched, site.failedFiles, qPrintable(site.problem));
        else
            std::fprintf(stderr, "faldmark-cli: site %s: %u fetched, none failed\n", qPrintable(site.name), site.filesFetched);
    }
    return !failed && outcome.AllSitesDone() ? 0 : 1;
}

}  // namespace faldmark::cli
