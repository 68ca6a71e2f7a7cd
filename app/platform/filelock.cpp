#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace faldmark {
namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace

FileLock::FileLock(const QString& guardedPath, const WriteRule& rule) {
    const QString lockPath = LockPathOf(guardedPath);
    const QByteArray native = QFile::encodeName(lockPath);
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int err = errno;
        // The user knows the file, not its lock: a folder where no file can
        // be made is the reason to tell.
        if (err == EROFS || ((err == EACCES || err == EPERM) && ::access(native.constData(), F_OK) != 0))
            throw Error(WriteFailure(guardedPath, err, rule, true));
        throw Error(QStringLiteral("Cannot open the lock file %1: %2").arg(lockPath, SystemError(err)));
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd_);
        throw Error(QStringLiteral("Cannot lock %1: %2").arg(lockPath, SystemError(err)));
    }
}

FileLock::~FileLock() { ::close(fd_); }  // closing releases the lock

}  // namespace faldmark
