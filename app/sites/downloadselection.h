// Which registered sites a download run includes, as the command line's
// "-D" letters chose: all sites, the sites listed in adl.dat, or the sites
// ticked for download.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

struct TDownloadSelection {
    enum Flag : int { kAllSites = 1, kSelected = 2, kFileList = 4, kExitAfterwards = 128 };

    // 0 when no download is asked for; a "-D" alone means kSelected.
    int Flags = 0;
    // With kFileList: the site names of adl.dat.
    QStringList ListedSites;

    bool Wanted() const { return Flags != 0; }
    bool Has(Flag f) const { return (Flags & f) != 0; }
};

// The site names of the main logging directory's adl.dat, one a line
// (blanks around them dropped, empty lines skipped); none when the file is
// missing.
QStringList ReadDownloadList(const QString& mainLogDir);

}  // namespace faldmark
