// faldmark-cli sites: reads the registered sites as the program does at
// start (old entries converted, Demo1 registered when there is none, dropped
// files imported) and lists them.  A site whose folder is missing is left
// out with a message on stderr; a failed conversion of the old layout lists
// nothing and fails.
#include "cli/commands.h"
#include "platform/commatext.h"
#include "platform/folders.h"
#include "platform/registryfile.h"
#include "sites/sites.h"

namespace faldmark::cli {

int Sites(const QStringList& args) {
    if (!args.isEmpty()) return Usage(QStringLiteral("sites takes no arguments"));
    // What reading the list stores (conversions, Demo1, flags) in one write.
    RegistryBatch settingsBatch;
    bool conversionFailed = false;
    const TSiteList sites = LoadSites(TProgramFolders::Standard(), RegistryFile(), &conversionFailed);
    settingsBatch.Commit();
    if (conversionFailed) return 1;
    auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    PrintLine(QStringLiteral("name,folder,siteid,sitefiles,download"));
    for (const auto& site : sites)
        PrintLine(JoinCommaText(
            {site->DisplayName(), site->Folder, site->SiteID, yesNo(site->SiteFilesPresent), yesNo(site->Download)}));
    return 0;
}

}  // namespace faldmark::cli
