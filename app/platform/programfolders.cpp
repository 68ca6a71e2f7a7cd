/*
 * Computes the program's folders from Qt's application and standard paths and the environment,
 * each passed through WithSlash so that it ends in a separator. XDG_DATA_HOME is used only when it
 * is an absolute path; otherwise the data folder falls back to .local/share in the home folder.
 */
#include "platform/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "platform/files.h"
#include "platform/helpers.h"

namespace faldmark {

QString ProgramFolder() { return WithSlash(QCoreApplication::applicationDirPath()); }

QString ProgramDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(base) + QStringLiteral("faldmark/");
}

QString DropFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !DirectoryExists(desktop)) desktop = QDir::homePath();
    return WithSlash(desktop) + QStringLiteral("vostrel data/");
}

QString DefaultMainLogDir() { return WithSlash(QDir::homePath()) + QStringLiteral("Faldmark/Data/"); }

}  // namespace faldmark
