// Programs of other makers the window starts (the CSV editor, the LAN
// interface program): found from what a setting says.
#pragma once

#include <QString>

namespace faldmark {

// The program a setting names: a bare name ("localc") is looked for on the
// PATH, a path ("/opt/x/csved", "~" not expanded) must be an executable
// file.  Its full path, or empty when there is no such program.
QString FindProgram(const QString& setting);

}  // namespace faldmark
