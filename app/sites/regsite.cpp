#include "sites/regsite.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "sites/dropimport.h"

namespace faldmark {

TRegSite::TRegSite(const QString& name, const QString& dropFolder, const RegistryFile& registry,
                   const QStringList& otherSiteIds)
    : Name(name), Reg(QStringLiteral("Sites\\") + name, registry) {
    SiteID = Reg.ReadString(QStringLiteral("SiteID"), QString());
    Path = ToSlashes(Reg.ReadString(QStringLiteral("Path"), QString()));
    LastQKDDownload = Reg.ReadDateTime(QStringLiteral("LastQKDDownload"), 0);
    Folder = WithSlash(Path + Name);
    if (!DirectoryExists(Folder))
        throw ESiteFolderMissing(QStringLiteral("Site %1 is not listed: its folder %2 does not exist (a disk or "
                                                "network share that is not mounted?).  Its registration is kept; "
                                                "the site is listed again once the folder is back.")
                                     .arg(Name, Folder));

    ImportDroppedFiles(dropFolder, SiteID, Folder, Path, otherSiteIds);

    const QString siteIni = FindFileIgnoringCase(Folder, QStringLiteral("site.ini"));
    if (FileExists(siteIni)) {
        TIniFile ini(siteIni);
        SiteVersion = ini.ReadInteger(QStringLiteral("Site"), QStringLiteral("Version"), -1);
        ProcID = ini.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString());
        SiteFilesPresent = FileExists(FindFileIgnoringCase(Folder, ProcID + QStringLiteral(".ste")));
    } else {
        SiteVersion = -1;
    }

    ServerIndex = Reg.ReadInteger(QStringLiteral("ServerIndex"), 0);
    Download = Reg.ReadBool(QStringLiteral("Download"), false);
}

QString TRegSite::DisplayName() const { return Capitalise(Name); }

void TRegSite::SetDownload(bool flag) {
    Download = flag;
    Reg.WriteBool(QStringLiteral("Download"), flag);
}

bool TRegSite::ShouldDownload(const TDownloadSelection& selection) const {
    if (selection.Has(TDownloadSelection::kAllSites)) return true;
    if (selection.Has(TDownloadSelection::kFileList))
        return selection.ListedSites.contains(Name, Qt::CaseInsensitive);
    return Download;
}

}  // namespace faldmark
