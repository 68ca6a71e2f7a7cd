// The folders the program finds its own files in.  Each ends in "/".
#pragma once

#include <QString>

namespace faldmark {

// The folder of the running executable (programs shipped beside it, such
// as the CSV editor, live there).
QString ProgramFolder();
// ${XDG_DATA_HOME:-~/.local/share}/faldmark/: the program's own data files
// (the start-up file qkinit.dat).
QString ProgramDataFolder();
// The desktop folder (the home folder when there is none) +
// "vostrel data/": where files arrive from outside the download.
QString DropFolder();
// ~/Faldmark/Data/: the main logging directory of a new installation.
QString DefaultMainLogDir();

}  // namespace faldmark
