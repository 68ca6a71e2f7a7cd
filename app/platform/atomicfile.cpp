#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error.h"

namespace faldmark {
namespace {

QByteArray NativePath(const QString& s) { return QFile::encodeName(s); }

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
    DIR* dir = ::opendir(NativePath(FolderOf(path)).constData());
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
    return ::lstat(NativePath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const QString& path) {
    struct stat st;
    return ::lstat(NativePath(path).constData(), &st) == 0;
}

// Devices and the kernel's own links (/dev/stdout -> /proc/self/fd/1 ->
// "pipe:[...]") are written where they are, never resolved by hand.
bool IsSystemPath(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/")) || path.startsWith(QStringLiteral("/proc/"));
}

// The descriptor a name of the process's own open files stands for
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), else -1.  Opening
// such a name again would start at the file's beginning, truncate it and
// pass over what the process already wrote there; the descriptor itself
// writes on where the file stands, as the shell's "> file" and ">> file"
// expect.
int OwnDescriptor(const QString& path) {
    if (path == QStringLiteral("/dev/stdout")) return 1;
    if (path == QStringLiteral("/dev/stderr")) return 2;
    for (const QString& prefix : {QStringLiteral("/dev/fd/"), QStringLiteral("/proc/self/fd/")}) {
        if (!path.startsWith(prefix)) continue;
        bool ok = false;
        const int fd = path.mid(prefix.size()).toInt(&ok);
        return ok && fd >= 0 ? fd : -1;
    }
    return -1;
}

// The name written under rule before links are followed.
QString NamedPath(const QString& path, const WriteRule& rule) {
    if (!rule.oneFilePerCase || Exists(path)) return path;
    const QStringList others = OtherSpellings(path);
    return others.isEmpty() ? path : Join(FolderOf(path), others.first());
}

// The end of path's chain of links; empty when the chain loops or passes
// through the system's own folders (viaSystem tells which).
QString FollowLinks(QString path, bool* viaSystem = nullptr) {
    for (int hop = 0; hop < 40; ++hop) {
        if (IsSystemPath(path)) {
            if (viaSystem) *viaSystem = true;
            return QString();
        }
        if (!IsLink(path)) return path;
        char buf[4096];
        const ssize_t n = ::readlink(NativePath(path).constData(), buf, sizeof buf - 1);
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
    int dfd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void SyncFileSystem(const QString& folder) {
    const int fd = ::open(NativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        throw Error(QStringLiteral("Cannot write %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(err))));
    }
    ::close(fd);
}

QString AtomicTempPrefix(const QString& path) { return path + QStringLiteral(".tmp-"); }

namespace {

// Why a file of folder could not be written.
QString FailureReason(int err, const QString& folder, const WriteRule& rule, bool inFolder) {
    if (inFolder) {
        const QString kind = rule.oneFilePerCase ? QStringLiteral("the site folder") : QStringLiteral("the folder");
        if (err == EACCES || err == EPERM || err == EROFS) return QStringLiteral("%1 %2 is read-only").arg(kind, folder);
        if (err == ENOENT) return QStringLiteral("%1 %2 does not exist").arg(kind, folder);
    }
    return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

QString WriteFailure(const QString& path, int err, const WriteRule& rule, bool inFolder) {
    return QStringLiteral("Cannot write %1: %2").arg(path, FailureReason(err, FolderOf(path), rule, inFolder));
}

void RemoveAbandonedTemps(const QString& path) {
    const QString prefix = NameOf(AtomicTempPrefix(path));
    const QString folder = FolderOf(path);
    DIR* dir = ::opendir(NativePath(folder).constData());
    if (!dir) return;
    QStringList stale;
    while (dirent* e = ::readdir(dir)) {
        const QString entry = QFile::decodeName(e->d_name);
        if (entry.startsWith(prefix)) stale << entry;
    }
    ::closedir(dir);
    for (const QString& name : stale) ::unlink(NativePath(Join(folder, name)).constData());
}

QString WriteTarget(const QString& path, const WriteRule& rule) {
    const QString named = NamedPath(path, rule);
    if (rule.links == WriteRule::Links::Replace) return named;
    const QString end = FollowLinks(named);
    return end.isEmpty() ? named : end;
}

AtomicWriter::AtomicWriter(const QString& path, const WriteRule& rule) : path_(path), rule_(rule) {
    if (const int own = OwnDescriptor(path); own >= 0) {
        direct_ = true;
        target_ = working_ = path;
        // What the program printed there comes first.
        if (own == 1) std::fflush(stdout);
        if (own == 2) std::fflush(stderr);
        fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) Fail(errno);
        return;
    }
    const QString named = NamedPath(path, rule);
    const QByteArray namedNative = NativePath(named);
    struct stat st;
    bool exists = false;
    if (rule.links == WriteRule::Links::Follow) {
        // A terminal, a pipe or a device is written directly, and so is a
        // file reached through the system's own links (a link to
        // /dev/stdout, which the shell pointed at a file): those links are
        // never replaced.
        if (::stat(namedNative.constData(), &st) == 0) {
            exists = true;
            if (S_ISDIR(st.st_mode)) Fail(EISDIR);
            if (!S_ISREG(st.st_mode)) direct_ = true;
        }
        bool viaSystem = false;
        const QString end = direct_ ? QString() : FollowLinks(named, &viaSystem);
        if (!direct_ && end.isEmpty() && IsLink(named)) {
            if (!viaSystem) Fail(ELOOP);
            direct_ = true;
        }
        if (direct_)
            target_ = working_ = named;
        else
            target_ = end.isEmpty() ? named : end;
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
    if (rule.keepMode && exists && ::stat(NativePath(target_).constData(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    QByteArray tmp = NativePath(AtomicTempPrefix(target_)) + "XXXXXX";
    fd_ = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(errno, true);
    working_ = QFile::decodeName(tmp);
    if (::fchmod(fd_, mode) != 0) Fail(errno);
}

AtomicWriter::~AtomicWriter() {
    if (!done_) Discard();
}

void AtomicWriter::Fail(int err, bool inFolder) {
    Discard();
    // The folder named is the one the file was to be made in: a link's
    // target's.
    const QString folder = FolderOf(target_.isEmpty() ? path_ : target_);
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path_, FailureReason(err, folder, rule_, inFolder)));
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
    if (::rename(NativePath(working_).constData(), NativePath(target_).constData()) != 0) Fail(errno, true);
    done_ = true;
    // The rename itself must reach the disk too, or a power cut may bring
    // back the old name.
    if (rule_.sync) SyncFolder(FolderOf(target_));
    if (rule_.oneFilePerCase) {
        const QString named = NamedPath(path_, rule_);
        for (const QString& other : OtherSpellings(named))
            ::unlink(NativePath(Join(FolderOf(named), other)).constData());
    }
}

void AtomicWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!done_ && !direct_ && !working_.isEmpty()) ::unlink(NativePath(working_).constData());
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
