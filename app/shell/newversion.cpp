/*
 * Looks in a drop folder for a newer build of the program, named "qkv" followed by four version
 * digits and ".exe". It reads the version from the name, returns the file's path when that version
 * is newer than the running one, and deletes the file otherwise.
 */
#include "shell/newversion.h"

#include <QFile>

#include "platform/error.h"
#include "platform/files.h"

namespace faldmark {

const char* const kNewVersionQuestion =
    "Faldmark has detected a new version of the Faldmark program on your system.  Select \"Yes\" if you would "
    "like to exit Faldmark and install the new version now (strongly recommended).";

QString FindNewVersion(const QString& dropFolder, int ownVersion) {
    // Only the first entry FindFiles returns is looked at.
    const QStringList found = FindFiles(dropFolder, QStringLiteral("qkv*.exe"));
    if (found.isEmpty()) return QString();
    const QString name = found.first();
    // Example: "qkv1234.exe" yields "1234", which is 1234. "qkv12.exe" yields "12.e", which fails
    // to convert and throws.
    const QString digits = name.mid(3, 4);
    bool ok = false;
    int version = digits.toInt(&ok, 10);
    // The name is joined to dropFolder with no separator added, so dropFolder must already end in
    // one.
    const QString path = dropFolder + name;
    if (!ok)
        throw ConvertError(QStringLiteral("%1: '%2' is not a valid integer value (a new program's name is \"qkv\", "
                                          "its four-digit version and \".exe\")")
                               .arg(path, digits));
    if (ownVersion < version) return path;
    QFile::remove(path);
    return QString();
}

}  // namespace faldmark
