// faldmark-cli sites: reads the registered sites as the program does at
// start (old entries converted, Demo1 registered when there is none, dropped
// files imported) and lists them.  A site whose folder is missing is left
// out with a message on stderr, one whose site.ini is there but its site
// files cannot be used is listed with the reason on stderr; a failed
// conversion of the old layout lists nothing and fails.
//
// "sites add FOLDER", "sites add-new NAME" and "sites remove NAME" change the
// registered sites as the Add/Remove Sites window does.
#include <cstdio>

#include "cli/commands.h"
#include "platform/commatext.h"
#include "platform/folders.h"
#include "platform/registryfile.h"
#include "sites/sitemanager.h"
#include "sites/sites.h"

namespace faldmark::cli {
namespace {

int ChangeSites(const QString& verb, const QString& argument) {
    if (verb == QStringLiteral("add")) {
        const TAddedSite site = AddSiteFolder(argument);
        PrintLine(QStringLiteral("added %1 (%2, SiteID %3)").arg(site.Name, site.Folder(), site.SiteID));
        return 0;
    }
    if (verb == QStringLiteral("add-new")) {
        const TAddedSite site = AddNewSite(TProgramFolders::Standard().MainLogDir, argument);
        PrintLine(QStringLiteral("added %1 (%2, SiteID %3)").arg(site.Name, site.Folder(), site.SiteID));
        return 0;
    }
    // remove: the folder stays where it is.
    if (!RemoveSite(argument)) {
        std::fprintf(stderr, "faldmark-cli: no site named %s is registered\n", qPrintable(argument));
        return 1;
    }
    PrintLine(QStringLiteral("removed %1 (its folder is kept)").arg(argument));
    return 0;
}

}  // namespace

int Sites(const QStringList& args) {
    static const QStringList kVerbs = {QStringLiteral("add"), QStringLiteral("add-new"), QStringLiteral("remove")};
    if (!args.isEmpty()) {
        if (args.size() != 2 || !kVerbs.contains(args[0]))
            return Usage(QStringLiteral("sites takes no arguments, or add FOLDER, add-new NAME or remove NAME"));
        return ChangeSites(args[0], args[1]);
    }
    // What reading the list stores (conversions, Demo1, flags) in one write.
    RegistryBatch settingsBatch;
    bool conversionFailed = false;
    const TSiteList sites = LoadSites(TProgramFolders::Standard(), RegistryFile(), &conversionFailed);
    settingsBatch.Commit();
    if (conversionFailed) return 1;
    auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    PrintLine(QStringLiteral("name,folder,siteid,sitefiles,download"));
    for (const auto& site : sites) {
        PrintLine(JoinCommaText(
            {site->DisplayName(), site->Folder, site->SiteID, yesNo(site->SiteFilesPresent), yesNo(site->Download)}));
        // Why a site with a site.ini does not open.
        if (!site->SiteFilesProblem.isEmpty())
            std::fprintf(stderr, "faldmark-cli: %s: %s\n", qPrintable(site->DisplayName()),
                         qPrintable(site->SiteFilesProblem));
    }
    return 0;
}

}  // namespace faldmark::cli
