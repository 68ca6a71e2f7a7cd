// The program's own folders: the main logging directory (shared files and,
// usually, the site folders), the drop folder on the desktop where files
// arrive from outside the download, and the program's data folder (the
// start-up file qkinit.dat).  Every folder ends in "/".
#pragma once

#include <QString>

#include "platform/registryfile.h"

namespace faldmark {

struct TProgramFolders {
    // Empty while the program does not know it; then nothing is imported.
    QString MainLogDir;
    QString DropFolder;
    QString ProgramFolder;

    // MainLogDir from the setting "MainLogDir" (default ~/Faldmark/Data/),
    // the desktop's drop folder and the data folder of this user.
    static TProgramFolders Standard(const RegistryFile& registry = RegistryFile());
};

// ~/Faldmark/Data/
QString DefaultMainLogDir();
// The setting "MainLogDir" with "\" turned into "/", a leading "~" into the
// home folder and a "/" at its end; DefaultMainLogDir() when unset or empty.
QString ReadMainLogDir(const RegistryFile& registry = RegistryFile());
// The desktop folder (the home folder when there is none) + "vostrel data/".
QString DesktopDropFolder();
// ${XDG_DATA_HOME:-~/.local/share}/faldmark/
QString ProgramDataFolder();
// The folder of the running executable (programs shipped beside it, such
// as the CSV editor, live there).
QString ProgramFolder();

}  // namespace faldmark
