// Files delivered outside the download land in the drop folder on the
// desktop, named with the site identifier in front ("1dmo1001.qkd",
// "1dmosite.ini").  Opening the registered site moves them into its folder.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

// Moves the files of the site with identifier siteId from dropFolder into
// siteFolder, and the drop folder's qkt.dat (a file of no site) into
// sitesPath.  Each file is copied whole over any file of that name and only
// then deleted from the drop folder; a file that cannot be copied stays
// there.  Does nothing for an empty or unusable identifier, which would
// take the files of every site.  Identifiers have no fixed length: a file
// whose name begins with one of otherSiteIds that is longer than siteId
// (the files of "1dmo" beside the site "1dm") is that other site's and
// stays.  Returns the number of files moved.
int ImportDroppedFiles(const QString& dropFolder, const QString& siteId, const QString& siteFolder,
                       const QString& sitesPath, const QStringList& otherSiteIds = {});

}  // namespace faldmark
