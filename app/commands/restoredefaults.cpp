#include "commands/restoredefaults.h"

#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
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
    if (QFileInfo(path).isSymLink()) {
        // A user's link into a dotfiles folder stays: its file is emptied.
        try {
            WriteFileAtomically(path, QByteArray(), WriteRule::SiteFile());
        } catch (const Error& e) {
            throw Error(QStringLiteral("Unable to delete user ini file: ") + e.Message());
        }
        return true;
    }
    QFile file(path);
    if (!file.remove()) throw Error(QStringLiteral("Unable to delete user ini file %1: %2").arg(path, file.errorString()));
    // The site's INI object stays (the charts hold it): it reads the missing
    // file as empty and makes a new one on the next setting written.
    return true;
}

}  // namespace faldmark
