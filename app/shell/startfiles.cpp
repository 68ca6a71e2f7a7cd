#include "shell/startfiles.h"

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/folders.h"
#include "platform/screen.h"

namespace faldmark {

namespace {

// Empty when the folder exists or was made, else why it cannot be used.
QString FolderProblem(const QString& folder) {
    if (folder.isEmpty()) return QStringLiteral("No folder was given for the Main Logging Directory");
    try {
        EnsureFolder(folder);
        return QString();
    } catch (const Error& e) {
        return e.Message();
    }
}

}  // namespace

bool TakeOverFile(const QString& fromFolder, const QString& name, const QString& toFolder) {
    const QString from = WithSlash(fromFolder) + name;
    if (!FileExists(from)) return false;
    try {
        EnsureFolder(toFolder);
        // The old file is replaced only by a complete copy; the file is a
        // package from outside, so a link in the way is replaced.
        CopyFileAtomically(from, WithSlash(toFolder) + name, WriteRule::FromServer());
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
    const QString dir = ToSlashes(settings.ReadString(QStringLiteral("MainLogDir"), DefaultMainLogDir()));
    if (!dir.isEmpty() && DirectoryExists(dir)) return WithSlash(dir);
    QString offered = dir;
    for (;;) {
        if (stop()) return std::nullopt;
        std::optional<QString> answer = ask(offered);
        if (!answer) return std::nullopt;  // cancelled: the program ends
        const QString folder = MainLogDirFromAnswer(*answer);
        const QString problem = FolderProblem(folder);
        if (problem.isEmpty()) {
            settings.WriteString(QStringLiteral("MainLogDir"), folder);
            return folder;
        }
        // Said, and asked again with the answer kept for mending.
        Screen().ShowMessage(problem, TScreen::MessageKind::Warning);
        offered = *answer;
    }
}

}  // namespace faldmark
