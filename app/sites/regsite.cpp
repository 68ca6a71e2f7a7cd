#include "sites/regsite.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "sites/dropimport.h"

namespace faldmark {

namespace {

// Nothing but [Site] SiteID (or nothing at all).
bool HoldsOnlySiteID(const TIniFile& ini) {
    for (const QString& section : ini.ReadSections()) {
        if (section.compare(QStringLiteral("Site"), Qt::CaseInsensitive) != 0) return false;
        for (const QString& key : ini.ReadSection(section))
            if (key.compare(QStringLiteral("SiteID"), Qt::CaseInsensitive) != 0) return false;
    }
    return true;
}

}  // namespace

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

    // The files are nearly always named as written: their names on disk are
    // looked for only when they are not.
    const QString exactIni = Folder + QStringLiteral("site.ini");
    const bool iniIsFile = FileExists(exactIni);
    const QString siteIni = iniIsFile ? exactIni : FindFileIgnoringCase(Folder, QStringLiteral("site.ini"));
    SiteVersion = -1;
    if (iniIsFile || PathExists(siteIni)) {
        bool onlySiteID = false;
        try {
            if (!iniIsFile && DirectoryExists(siteIni))
                throw Error(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(siteIni));
            TIniFile ini(siteIni);
            const TIniFile::OneLook look(ini);  // the values below from one reading
            SiteVersion = ini.ReadInteger(QStringLiteral("Site"), QStringLiteral("Version"), -1);
            ProcID = ini.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString());
            onlySiteID = HoldsOnlySiteID(ini);
        } catch (const Error& e) {
            // Listed all the same, so that the user learns why it does not open.
            SiteFilesProblem = QStringLiteral("its site.ini cannot be read: ") + e.Message();
        }
        if (SiteFilesProblem.isEmpty()) {
            const QString siteFile = ProcID + QStringLiteral(".ste");
            SiteFilesPresent = !ProcID.isEmpty() && (FileExists(Folder + siteFile) ||
                                                     FileExists(FindFileIgnoringCase(Folder, siteFile)));
            // A site.ini holding only its SiteID is what adding a site by
            // name makes: the first download brings the site files, and
            // nothing of the user's is lost when it replaces that site.ini.
            if (ProcID.isEmpty()) {
                if (!onlySiteID)
                    SiteFilesProblem = QStringLiteral("its site.ini %1 names no site file: [Site] has no ProcID").arg(siteIni);
            } else if (!SiteFilesPresent) {
                SiteFilesProblem = QStringLiteral("its site file %1.ste is missing from %2").arg(ProcID, Folder);
            }
        }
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
