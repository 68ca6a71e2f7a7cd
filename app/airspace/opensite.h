// Opening a site for reading, as the program does: the settings that govern
// loading, the shared templates file, the site and its airspaces.  The
// command line and the web server read sites this way; neither cleans up
// log files.
#pragma once

#include <QString>
#include <memory>

#include "expr/evalstate.h"
#include "platform/inifile.h"
#include "sites/site.h"

namespace faldmark {

class TAirspace;

struct TOpenSite {
    // Declared first: the site puts the state back when it closes.
    TEvalState State;
    std::unique_ptr<TIniFile> SharedTemplates;
    std::unique_ptr<TSite> Site;
};

// SITE is a site folder (one holding site.ini) or a registered site's name.
// Reads the settings "ReportInterval" and the log switches, opens the site
// and creates its airspaces.  Throws Error when the site is unknown, cannot
// be opened or has no data.
std::unique_ptr<TOpenSite> OpenSite(const QString& site);

// The folder of the registered site of that name (ignoring case), without a
// closing "/"; empty when no site of that name is registered.
QString RegisteredSiteFolder(const QString& name);

// The airspace of that name (blanks around it ignored), else of that code,
// ignoring case; null when there is none or the text is empty.
TAirspace* FindAirspace(TSite& site, const QString& nameOrCode);

// As FindAirspace, but the first airspace when the text is empty.  Throws Error when there
// is none.  It becomes the current airspace.
TAirspace& SelectAirspace(TSite& site, const QString& nameOrCode);

// A date "yyyy-mm-dd" (as a day number); false for anything else.
bool ParseDate(const QString& text, double& day);

}  // namespace faldmark
