#include "commands/restoredefaults.h"

#include <QFile>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/screen.h"
#include "sites/site.h"

namespace faldmark {

bool RestoreDefaults(TSite& site) {
    if (Screen().Ask(QStringLiteral("Restore default user settings for the current site?"),
                     TScreen::Buttons::YesNoCancel) != TScreen::Answer::Yes)
        return false;
    const QString path = site.UserIni->FileName();
    if (!FileExists(path)) return false;
    if (!QFile::remove(path)) throw Error(QStringLiteral("Unable to delete user ini file"));
    // The site's INI object stays (the charts hold it): it reads the missing
    // file as empty and makes a new one on the next setting written.
    return true;
}

}  // namespace faldmark
