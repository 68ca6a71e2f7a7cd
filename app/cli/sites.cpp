// faldmark-cli sites: reads the registered sites as the program does at
// start (old entries converted, Demo1 registered when there is none, dropped
// files imported, sites whose folder is gone removed) and lists them.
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
    const TSiteList sites = LoadSites(TProgramFolders::Standard());
    settingsBatch.Commit();
    auto yesNo = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    PrintLine(QStringLiteral("name,folder,siteid,sitefiles,download"));
    for (const auto& site : sites)
        PrintLine(JoinCommaText(
            {site->DisplayName(), site->Folder, site->SiteID, yesNo(site->SiteFilesPresent), yesNo(site->Download)}));
    return 0;
}

}  // namespace faldmark::cli
