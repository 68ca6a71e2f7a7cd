// faldmark-cli import FILE: imports a start-up file (qkinit.dat, protected)
// or a site data package (qksitedata.dat), told apart by the package's
// signature, into the settings and the main logging directory, as the
// program does at start.  The package is deleted once imported; a failure
// names the file and says what is wrong with it.
#include <QFile>
#include <QFileInfo>

#include "cli/commands.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/encr.h"
#include "shell/packages.h"
#include "shell/secure.h"

namespace faldmark::cli {

namespace {

bool NamedAs(const QString& file, const QString& packageName) {
    return QFileInfo(file).fileName().compare(packageName, Qt::CaseInsensitive) == 0;
}

int ImportSiteData(TSecure& secure, const QString& file, const QString& base) {
    const TSiteDataPackage p = secure.ProcessSiteData(file, base);
    PrintLine(QStringLiteral("site %1 (SiteID %2, server %3): %4 files")
                  .arg(p.SiteName, p.SiteID)
                  .arg(p.ServerIndex)
                  .arg(p.Files.size()));
    for (const TPackageFile& pf : p.Files) PrintLine(QStringLiteral("  %1 (%2 bytes)").arg(pf.Name).arg(pf.Content.size()));
    return 0;
}

int ImportInitFile(TSecure& secure, const QString& file, const QString& base) {
    const TInitPackage p = secure.ProcessInitFile(base, file);
    PrintLine(QStringLiteral("user %1, %2 sites").arg(p.UserName).arg(p.Sites.size()));
    for (const TInitSite& s : p.Sites)
        PrintLine(QStringLiteral("  %1 (SiteID %2, server %3)").arg(s.Name, s.SiteID).arg(s.ServerIndex));
    return 0;
}

}  // namespace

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
    // A file under a package's own name is that package, whatever is wrong
    // with it; any other is told by the site data package's signature.
    try {
        if (NamedAs(file, TSecure::kSiteDataFileName) || IsSiteDataPackage(head))
            return ImportSiteData(secure, file, folders.MainLogDir);
        if (NamedAs(file, TSecure::kInitFileName)) return ImportInitFile(secure, file, folders.MainLogDir);
        const auto unsupported = [](const Error& e) {
            return EPackageError(QStringLiteral("Unsupported file type: it is no site data package (it does not start "
                                                "with the signature \"%1\") and no protected start-up file (%2)")
                                     .arg(QLatin1String(kSiteDataSignature), e.Message()));
        };
        try {
            return ImportInitFile(secure, file, folders.MainLogDir);
        } catch (const ECryptError& e) {
            throw unsupported(e);
        } catch (const EPackageError& e) {
            throw unsupported(e);
        }
    } catch (const EPackageError& e) {
        throw Error(QStringLiteral("Cannot import %1: %2").arg(file, e.Message()));
    } catch (const ECryptError& e) {
        throw Error(QStringLiteral("Cannot import %1: %2").arg(file, e.Message()));
    }
}

}  // namespace faldmark::cli
