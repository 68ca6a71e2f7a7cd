/*
 * Turns a program setting into the full path of an executable, or empty when there is none.
 */
#include "commands/outsideprograms.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/files.h"

namespace faldmark {

QString FindProgram(const QString& setting) {
    const QString name = ToSlashes(setting.trimmed());
    if (name.isEmpty()) return QString();
    if (!name.contains(u'/')) return QStandardPaths::findExecutable(name);
    const QFileInfo info(name);
    // A relative path resolves against the working directory.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

}  // namespace faldmark
