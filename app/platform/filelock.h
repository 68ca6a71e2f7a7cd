// An exclusive lock between processes on a file beside the one it guards
// (path + ".lock", owner-only), held for as long as the object lives.  The
// lock is flock(2) on the open file: a killed holder releases it.
#pragma once

#include <QString>

#include "platform/atomicfile.h"

namespace faldmark {

class FileLock {
public:
    // Waits for the lock.  Throws Error when it cannot be opened or locked:
    // a lock that cannot be made in a read-only folder says so as a write
    // of the guarded file under rule does (WriteFailure), any other failure
    // names the lock file.
    explicit FileLock(const QString& guardedPath, const WriteRule& rule = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    static QString LockPathOf(const QString& guardedPath) { return guardedPath + QStringLiteral(".lock"); }

private:
    int fd_ = -1;
};

}  // namespace faldmark
