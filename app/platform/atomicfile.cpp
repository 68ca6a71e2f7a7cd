#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace faldmark {
namespace {

[[noreturn]] void Fail(const QString& path, int err) {
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

bool WriteAll(int fd, const char* p, qsizetype n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

}  // namespace

QString AtomicTempPrefix(const QString& path) { return path + QStringLiteral(".tmp-"); }

void RemoveAbandonedTemps(const QString& path) {
    QDir dir = QFileInfo(path).absoluteDir();
    const QStringList stale =
        dir.entryList({QFileInfo(AtomicTempPrefix(path)).fileName() + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : stale) dir.remove(name);
}

void WriteFileAtomically(const QString& path, QByteArrayView data, int newFileMode, bool keepMode) {
    QByteArray target = QFile::encodeName(path);
    mode_t mode = static_cast<mode_t>(newFileMode);
    struct stat st;
    if (keepMode && ::stat(target.constData(), &st) == 0) mode = st.st_mode & 07777;

    QByteArray tmp = QFile::encodeName(AtomicTempPrefix(path)) + "XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) Fail(path, errno);
    int err = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, data.data(), data.size()) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.constData(), target.constData()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.constData());
        Fail(path, err);
    }
    // The rename itself must reach the disk too, or a power cut may bring
    // back the old name.
    QByteArray dir = target.left(target.lastIndexOf('/') + 1);
    if (dir.isEmpty()) dir = ".";
    int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void CopyFileAtomically(const QString& source, const QString& dest) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    WriteFileAtomically(dest, data);
}

}  // namespace faldmark
