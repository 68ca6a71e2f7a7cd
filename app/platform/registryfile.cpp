#include "platform/registryfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/textfile.h"

namespace faldmark {
namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Holds the exclusive lock for as long as it lives.
class FileLock {
public:
    explicit FileLock(const QString& lockPath) {
        fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw RegistryError(QStringLiteral("Cannot open the lock file %1: %2").arg(lockPath, SystemError(errno)));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd_);
            throw RegistryError(QStringLiteral("Cannot lock %1: %2").arg(lockPath, SystemError(err)));
        }
    }
    ~FileLock() { ::close(fd_); }  // closing releases the lock
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Temporary files of writers that were killed before their rename.  Only
// the holder of the lock writes one, so under the lock any found is stale.
void RemoveStaleTemps(const QString& path) {
    QFileInfo info(path);
    QDir dir = info.absoluteDir();
    const QStringList stale =
        dir.entryList({QFileInfo(AtomicTempPrefix(path)).fileName() + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : stale) dir.remove(name);
}

TextFile LoadFile(const QString& path, RegDocument& doc) {
    TextFile file;
    try {
        if (file.Load(path)) doc.Parse(file.lines.join(u'\n'), path);
    } catch (const RegistryError&) {
        throw;
    } catch (const Error& e) {
        throw RegistryError(e.Message());
    }
    return file;
}

}  // namespace

const QString RegistryFile::kHive = QStringLiteral("HKEY_CURRENT_USER");

RegistryFile::RegistryFile(const QString& path) : path_(path) {}

QString RegistryFile::DefaultPath() {
    QString env = qEnvironmentVariable("FALDMARK_REGISTRY");
    if (!env.isEmpty()) return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/faldmark/registry.reg");
}

RegDocument RegistryFile::Read() const {
    RegDocument doc;
    LoadFile(path_, doc);
    return doc;
}

void RegistryFile::Modify(const std::function<void(RegDocument&)>& change) const {
    QString folder = QFileInfo(path_).absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            throw RegistryError(QStringLiteral("Cannot create the folder %1 for the settings").arg(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    FileLock lock(path_ + QStringLiteral(".lock"));
    RemoveStaleTemps(path_);
    RegDocument doc;
    TextFile file = LoadFile(path_, doc);
    change(doc);
    file.lines = doc.Serialize(QStringLiteral("\n")).split(u'\n');
    file.lines.removeLast();  // Serialize ends with a line end
    try {
        file.Save(path_, 0600, false);  // always owner-only, whatever it was
    } catch (const Error& e) {
        throw RegistryError(e.Message());
    }
}

}  // namespace faldmark
