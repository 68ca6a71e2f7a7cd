// A site's data-source definition line: comma text "path,mask,site file,type"
// (site.ini section DataSources), checked before it goes to the library.
#pragma once

#include <QString>

#include "logmgr/logoptions.h"

namespace faldmark {

struct TSourceLine {
    QString path;      // resolved, ending in "/"
    QString mask;      // such as "*.qkd"
    QString siteFile;  // a single blank when the line leaves it empty
    QString type;      // "STE" or "CSV", as written
};

// The folder of a source: empty is the site folder; one starting with "/"
// or a drive letter ("c:") is taken as given; any other is joined to the
// site folder.  "\" becomes "/"; the result ends in "/".
QString ResolveSourcePath(const QString& field, const QString& siteDir);

// The part of the mask after its first ".", upper-cased, must hold no "*" or
// "?", nor "LOG" unless OldLogExt or AddLogSrc is on.
bool IsValidSourceMask(const QString& mask, const TLogOptions& options);

// Checks the first four steps of loading a line: enough fields, the path,
// the mask, the site file's presence (found ignoring case).  Returns the
// error message ("Datasource Error - ..."), or empty with out filled.
QString CheckSourceLine(const QString& line, const QString& siteDir, const TLogOptions& options, TSourceLine& out);

// The line used when a site defines none: its folder, "*.qkd", its ProcID
// + ".ste", type "ste"; folder and site file quoted when they need it.
QString DefaultSourceLine(const QString& siteDir, const QString& procId);

// The two-letter code of a series kind (LDT): "N", "OV", "OO", "O", "SN",
// "ST", "S", "A" or "?".
QString TypeCodeOf(int ldt);

}  // namespace faldmark
