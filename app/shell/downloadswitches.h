// The download asked for on the command line with "-D" followed by letters:
// A all sites, F the sites listed in adl.dat, S the selected ones, X close
// the program afterwards.  Scanning stops at the first other character.
#pragma once

#include <QString>

#include "sites/downloadselection.h"

namespace faldmark {

// Reads "-D" and its letters from the command-line text; with F, the site
// names of mainLogDir's adl.dat.
TDownloadSelection ParseDownloadSwitches(const QString& commandLine, const QString& mainLogDir);

}  // namespace faldmark
