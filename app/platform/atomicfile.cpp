#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace faldmark {
namespace {

QByteArray Native(const QString& s) { return QFile::encodeName(s); }

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The other entries of path's folder whose names equal its name ignoring case,
// sorted.
QStringList OtherSpellings(const QString& path) {
    QStringList out;
    const QString name = NameOf(path);
    DIR* dir = ::opendir(Native(FolderOf(path)).constData());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        const QString entry = QFile::decodeName(e->d_name);
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) out << entry;
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

bool IsLink(const QString& path) {
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const QString& path) {
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Devices and the kernel's own links (/dev/stdout -> /proc/self/fd/1 ->
// "pipe:[...]") are written where they are, never resolved by hand.
bool IsSystemPath(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/")) || path.startsWith(QStringLiteral("/proc/"));
}

// The name written under rule before links are followed.
QString NamedPath(const QString& path, const WriteRule& rule) {
    if (!rule.oneFilePerCase || Exists(path)) return path;
    const QStringList others = OtherSpellings(path);
    return others.isEmpty() ? path : Join(FolderOf(path), others.first());
}

// The end of path's chain of links; empty when the chain loops or passes
// through the system's own folders.
QString FollowLinks(QString path) {
    for (int hop = 0; hop < 40; ++hop) {
        if (IsSystemPath(path)) return QString();
        if (!IsLink(path)) return path;
        char buf[4096];
        const ssize_t n = ::readlink(Native(path).constData(), buf, sizeof buf - 1);
        if (n < 0) return QString();
        const QString next = QFile::decodeName(QByteArray(buf, n));
        path = next.startsWith(u'/') ? next : Join(FolderOf(path), next);
    }
    return QString();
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

void SyncFolder(const QString& folder) {
    int dfd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void SyncFileSystem(const QString& folder) {
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        throw Error(QStringLiteral("Cannot write %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(err))));
    }
    ::close(fd);
}

QString AtomicTempPrefix(const QString& path) { return path + QStringLiteral(".tmp-"); }

void RemoveAbandonedTemps(const QString& path) {
    const QString prefix = NameOf(AtomicTempPrefix(path));
    const QString folder = FolderOf(path);
    DIR* dir = ::opendir(Native(folder).constData());
    if (!dir) return;
    QStringList stale;
    while (dirent* e = ::readdir(dir)) {
        const QString entry = QFile::decodeName(e->d_name);
        if (entry.startsWith(prefix)) stale << entry;
    }
    ::closedir(dir);
    for (const QString& name : stale) ::unlink(Native(Join(folder, name)).constData());
}

QString WriteTarget(const QString& path, const WriteRule& rule) {
    const QString named = NamedPath(path, rule);
    if (rule.links == WriteRule::Links::Replace) return named;
    const QString end = FollowLinks(named);
    return end.isEmpty() ? named : end;
}

AtomicWriter::AtomicWriter(const QString& path, const WriteRule& rule) : path_(path), rule_(rule) {
    const QString named = NamedPath(path, rule);
    const QByteArray namedNative = Native(named);
    struct stat st;
    bool exists = false;
    if (rule.links == WriteRule::Links::Follow) {
        // A terminal, a pipe or a device is written directly.
        if (::stat(namedNative.constData(), &st) == 0) {
            exists = true;
            if (S_ISDIR(st.st_mode)) Fail(EISDIR);
            if (!S_ISREG(st.st_mode)) direct_ = true;
        }
        if (direct_) {
            target_ = working_ = named;
        } else {
            const QString end = FollowLinks(named);
            if (end.isEmpty() && IsLink(named)) Fail(ELOOP);
            target_ = end.isEmpty() ? named : end;
        }
    } else {
        target_ = named;
        if (::lstat(namedNative.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) Fail(EISDIR);
            exists = S_ISREG(st.st_mode);  // a link or a pipe in the way is replaced, never used
        }
    }

    if (direct_) {
        fd_ = ::open(namedNative.constData(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
        return;
    }

    mode_t mode = static_cast<mode_t>(rule.newFileMode);
    if (rule.keepMode && exists && ::stat(Native(target_).constData(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    QByteArray tmp = Native(AtomicTempPrefix(target_)) + "XXXXXX";
    fd_ = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    working_ = QFile::decodeName(tmp);
    if (::fchmod(fd_, mode) != 0) Fail(errno);
}

AtomicWriter::~AtomicWriter() {
    if (!done_) Discard();
}

void AtomicWriter::Fail(int err) {
    Discard();
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(err))));
}

void AtomicWriter::Write(QByteArrayView data) {
    if (done_) Fail(EBADF);
    if (!WriteAll(fd_, data.data(), data.size())) Fail(errno);
}

void AtomicWriter::Commit() {
    if (done_) Fail(EBADF);
    int err = 0;
    if (rule_.sync && ::fsync(fd_) != 0 && !(direct_ && (errno == EINVAL || errno == EROFS || errno == ENOTSUP)))
        err = errno;
    if (::close(fd_) != 0 && !err) err = errno;
    fd_ = -1;
    if (err) Fail(err);
    if (direct_) {
        done_ = true;
        return;
    }
    if (::rename(Native(working_).constData(), Native(target_).constData()) != 0) Fail(errno);
    done_ = true;
    // The rename itself must reach the disk too, or a power cut may bring
    // back the old name.
    if (rule_.sync) SyncFolder(FolderOf(target_));
    if (rule_.oneFilePerCase) {
        const QString named = NamedPath(path_, rule_);
        for (const QString& other : OtherSpellings(named))
            ::unlink(Native(Join(FolderOf(named), other)).constData());
    }
}

void AtomicWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!done_ && !direct_ && !working_.isEmpty()) ::unlink(Native(working_).constData());
    done_ = true;
}

void WriteFileAtomically(const QString& path, QByteArrayView data, const WriteRule& rule) {
    AtomicWriter writer(path, rule);
    writer.Write(data);
    writer.Commit();
}

void WriteFileAtomically(const QString& path, QByteArrayView data, int mode, bool keepMode) {
    WriteRule rule;
    rule.newFileMode = mode;
    rule.keepMode = keepMode;
    WriteFileAtomically(path, data, rule);
}

void CopyFileAtomically(const QString& source, const QString& dest, const WriteRule& rule) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    WriteFileAtomically(dest, data, rule);
}

}  // namespace faldmark
