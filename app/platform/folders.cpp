/*
 * Works out the program's folders, each ending in "/": the main log folder from the "MainLogDir"
 * setting or its default under the home folder, the drop folder on the desktop, and this user's
 * data folder. TProgramFolders::Standard gathers the three. Home() is the fallback whenever Qt
 * reports no location.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "util/files.h"

namespace faldmark {
namespace {

QString Home() { return QString::fromStdString(rillog::HomeFolder()); }

}  // namespace

QString DefaultMainLogDir() { return WithSlash(Home()) + QStringLiteral("Faldmark/Data/"); }

QString ReadMainLogDir(const RegistryFile& registry) {
    QString dir = TIniReg(QStringLiteral("Settings"), registry, TIniReg::kReadOnly).ReadString(QStringLiteral("MainLogDir"), QString());
    if (dir.trimmed().isEmpty()) return DefaultMainLogDir();
    dir = ToSlashes(dir);
    // Only a bare "~" or a path starting with "~/" is expanded, so "~/logs" becomes Home() +
    // "/logs"; a name such as "~x" stays as written.
    if (dir == u"~" || dir.startsWith(QStringLiteral("~/"))) dir = Home() + dir.mid(1);
    return WithSlash(dir);
}

QString DesktopDropFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop location that Qt reports but that is not on disk also falls back to the home
    // folder.
    if (desktop.isEmpty() || !DirectoryExists(desktop)) desktop = Home();
    return WithSlash(desktop) + QStringLiteral("vostrel data/");
}

QString ProgramDataFolder() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) data = WithSlash(Home()) + QStringLiteral(".local/share");
    return WithSlash(data) + QStringLiteral("faldmark/");
}

QString ProgramFolder() { return WithSlash(QCoreApplication::applicationDirPath()); }

TProgramFolders TProgramFolders::Standard(const RegistryFile& registry) {
    return {ReadMainLogDir(registry), DesktopDropFolder(), ProgramDataFolder()};
}

}  // namespace faldmark
