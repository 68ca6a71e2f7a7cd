#include "shell/startfiles.h"

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/folders.h"

namespace faldmark {

namespace {

bool MadeFolder(const QString& folder) {
    try {
        EnsureFolder(folder);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

bool TakeOverFile(const QString& fromFolder, const QString& name, const QString& toFolder) {
    const QString from = WithSlash(fromFolder) + name;
    if (!FileExists(from)) return false;
    try {
        EnsureFolder(toFolder);
        // The old file is replaced only by a complete copy.
        CopyFileAtomically(from, WithSlash(toFolder) + name);
    } catch (const Error&) {
        return false;
    }
    QFile::remove(from);
    return true;
}

QString MainLogDirFromAnswer(const QString& answer) {
    QString path = ToSlashes(answer.trimmed());
    if (path.isEmpty()) return QString();
    if (path == u'~' || path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) path = QDir::homePath() + u'/' + path;
    return WithSlash(QDir::cleanPath(path));
}

std::optional<QString> FindMainLogDir(TIniReg& settings,
                                      const std::function<std::optional<QString>(const QString&)>& ask,
                                      const std::function<bool()>& stop) {
    QString dir = ToSlashes(settings.ReadString(QStringLiteral("MainLogDir"), DefaultMainLogDir()));
    while (dir.isEmpty() || !DirectoryExists(dir)) {
        if (stop()) return std::nullopt;
        std::optional<QString> answer = ask(dir);
        if (!answer) continue;  // a cancelled box asks again
        QString folder = MainLogDirFromAnswer(*answer);
        if (folder.isEmpty() || !MadeFolder(folder)) continue;
        dir = folder;
        settings.WriteString(QStringLiteral("MainLogDir"), dir);
    }
    return WithSlash(dir);
}

}  // namespace faldmark
