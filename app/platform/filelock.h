// An exclusive lock between processes on a file beside the one it guards
// (path + ".lock", owner-only), held for as long as the object lives.  The
// lock is flock(2) on the open file: a killed holder releases it.
#pragma once

#include <QString>

namespace faldmark {

class FileLock {
public:
    // Waits for the lock; throws Error naming the lock file when it cannot
    // be opened or locked.
    explicit FileLock(const QString& guardedPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    static QString LockPathOf(const QString& guardedPath) { return guardedPath + QStringLiteral(".lock"); }

private:
    int fd_ = -1;
};

}  // namespace faldmark
