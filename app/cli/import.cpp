// faldmark-cli import FILE: imports a start-up file (qkinit.dat, protected)
// or a site data package (qksitedata.dat), told apart by the package's
// signature, into the settings and the main logging directory, as the
// program does at start.  The package is deleted once imported.
#include <QFile>

#include "cli/commands.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "shell/secure.h"

namespace faldmark::cli {

int Import(const QStringList& args) {
    if (args.size() != 1) return Usage(QStringLiteral("import needs one FILE"));
    const QString file = args[0];
    if (!FileExists(file)) throw Error(QStringLiteral("No file %1").arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Cannot open file %1: %2").arg(file, f.errorString()));
    const QByteArray head = f.read(64);
    f.close();

    // Credentials come from the settings only: the packages are imported
    // here, not at construction.
    TProgramFolders folders = TProgramFolders::Standard();
    TSecure secure(TProgramFolders{});
    if (IsSiteDataPackage(head)) {
        const TSiteDataPackage p = secure.ProcessSiteData(file, folders.MainLogDir);
        PrintLine(QStringLiteral("site %1 (SiteID %2, server %3): %4 files")
                      .arg(p.SiteName, p.SiteID)
                      .arg(p.ServerIndex)
                      .arg(p.Files.size()));
        for (const TPackageFile& pf : p.Files) PrintLine(QStringLiteral("  %1 (%2 bytes)").arg(pf.Name).arg(pf.Content.size()));
    } else {
        const TInitPackage p = secure.ProcessInitFile(folders.MainLogDir, file);
        PrintLine(QStringLiteral("user %1, %2 sites").arg(p.UserName).arg(p.Sites.size()));
        for (const TInitSite& s : p.Sites)
            PrintLine(QStringLiteral("  %1 (SiteID %2, server %3)").arg(s.Name, s.SiteID).arg(s.ServerIndex));
    }
    return 0;
}

}  // namespace faldmark::cli
