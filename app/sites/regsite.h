// TRegSite: one site registered in the settings under "Sites\<name>".  The
// name is the site folder's name; the folder is Path + Name.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "sites/downloadselection.h"

namespace faldmark {

// A registered site whose folder is not there: a disk that is not mounted,
// a network share that is away.  The registration stays as it is, so the
// site is back once its folder is.
class ESiteFolderMissing : public Error {
public:
    using Error::Error;
};

class TRegSite {
public:
    // Reads the site's values, imports the files dropped for it into the
    // drop folder (none when dropFolder is empty) and reads its site.ini.
    // Throws ESiteFolderMissing when the folder does not exist, and
    // RegistryError for a value stored with another type; either way the
    // settings are left as they are.
    TRegSite(const QString& name, const QString& dropFolder, const RegistryFile& registry = RegistryFile(),
             const QStringList& otherSiteIds = {});
    TRegSite(const TRegSite&) = delete;
    TRegSite& operator=(const TRegSite&) = delete;

    // The name as the site selector shows it: "DEMO1" and "demo1" show "Demo1".
    QString DisplayName() const;

    // Download := flag, written to the settings.
    void SetDownload(bool flag);
    // In memory only; -1 makes the next download fetch the site files.
    void SetSiteVersion(int version) { SiteVersion = version; }
    // Whether the download run of that selection includes this site: every
    // site with kAllSites; with kFileList, the sites listed (ignoring case);
    // else the sites ticked for download.
    bool ShouldDownload(const TDownloadSelection& selection) const;
    void ResetDownloadStage() { DownloadStage = 0; }

    QString Name;
    QString SiteID;
    // Path + Name + "/": no separator is put between them.
    QString Folder;
    // From the settings, "\" turned into "/".
    QString Path;
    // [Site] ProcID of site.ini; "unknown" without a site.ini.
    QString ProcID = QStringLiteral("unknown");
    // The settings key "Sites\<name>".
    TIniReg Reg;
    TDateTime LastQKDDownload = 0;
    // site.ini and ProcID + ".ste" are both in the folder.
    bool SiteFilesPresent = false;
    // Why the site files are not usable although site.ini is there (it
    // cannot be read, names no ProcID, or the site file is missing), as
    // "its site.ini cannot be read: ..."; empty when site.ini is missing or
    // holds only the SiteID (a download brings the site files) or all is
    // well.
    QString SiteFilesProblem;
    // From the server's access file (download); 0 and empty until checked.
    uint32_t AccessFlags = 0;
    QString FileKey;
    int ServerIndex = 0;
    // [Site] Version of site.ini; -1 without one.
    int SiteVersion = -1;
    bool Download = false;
    int DownloadStage = 0;
    uint32_t LogFilesFetched = 0;
    uint32_t FilesFetched = 0;
};

}  // namespace faldmark
