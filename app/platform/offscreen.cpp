/*
 * Sets environment variables Qt reads at start-up: the platform plugin, replaced unless the caller
 * keeps one already chosen, and a per-user runtime folder when none is set.
 */
#include "platform/offscreen.h"

#include <QByteArray>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>

namespace faldmark {

void UseOffscreenPlatform(bool keepChosen) {
    if (!keepChosen || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const passwd* user = getpwuid(getuid());
        qputenv("XDG_RUNTIME_DIR", QByteArray("/tmp/runtime-") + (user ? user->pw_name : "user"));
    }
}

}  // namespace faldmark
