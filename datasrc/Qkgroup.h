// Site sets: a whole site opened as one group of sources from the
// data-source lines of its site.ini, and the site lists of the settings
// file.  The operations themselves are static members of TVDs; these are
// the steps they are made of, also used to explain a site that will not open.
#pragma once

#include <string>
#include <vector>

#include "util/inireader.h"

namespace rillog {

// The program's key in the settings file and the names read under it.
inline constexpr char kQKRegKey[] = "HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark";
inline constexpr char kQKSettingsKey[] = "Settings";
inline constexpr char kQKSitesKey[] = "Sites";
inline constexpr char kQKMainLogDirValue[] = "MainLogDir";
// The main log folder when the settings name none.
inline constexpr char kQKDefaultLogDir[] = "~/qklogging";

// The folder of a site, ending in "/": a path holding a separator is the
// folder itself ("\" read as "/"); a bare name is a sub-folder of the main
// log folder (read afresh from the settings), found whatever the case of
// its name on disk.
std::string QKSiteFolder(const std::string& path);

// The data-source lines of a site.ini as "key=value", in file order; when
// the section has none and the site has a ProcID, the one default line over
// the site's compressed log files.
std::vector<std::string> QKDataSourceLines(const IniReader& siteIni);

// The folder of a data-source line against its site folder, ending in "/":
// empty means the site folder; a folder starting with "/" or a drive letter
// is taken as given; any other lies inside the site folder.
std::string QKSourceFolder(const std::string& siteFolder, const std::string& field);

}  // namespace rillog
