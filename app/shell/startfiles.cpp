#include "shell/startfiles.h"

#include <QDir>
#include <QFile>

#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/programfolders.h"

namespace faldmark {

bool EnsureFolder(const QString& folder) {
    if (DirectoryExists(folder)) return true;
    QDir().mkpath(folder);
    return DirectoryExists(folder);
}

bool TakeOverFile(const QString& fromFolder, const QString& name, const QString& toFolder) {
    const QString from = WithSlash(fromFolder) + name;
    if (!FileExists(from)) return false;
    if (!EnsureFolder(toFolder)) return false;
    const QString to = WithSlash(toFolder) + name;
    const QString temp = to + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(from, temp)) return false;
    // The old file is replaced only by a complete copy.
    QFile::remove(to);
    if (!QFile::rename(temp, to)) {
        QFile::remove(temp);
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
        if (folder.isEmpty() || !EnsureFolder(folder)) continue;
        dir = folder;
        settings.WriteString(QStringLiteral("MainLogDir"), dir);
    }
    return WithSlash(dir);
}

}  // namespace faldmark
