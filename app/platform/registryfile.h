// The per-user settings store: one REGEDIT4 file standing for the registry's
// HKEY_CURRENT_USER.  $FALDMARK_REGISTRY names it, else
// ${XDG_CONFIG_HOME:-~/.config}/faldmark/registry.reg.
//
// Several programs may use the file at once.  Every change is a
// read-modify-write under an exclusive flock on path + ".lock", written
// through a temporary file and renamed over the old one, so two processes
// never lose each other's writes and a killed writer leaves the old file or
// the new one.  Readers take no lock: the file is only ever replaced whole.
//
// Each process keeps the parsed file, one per path, and parses it again only
// when the file is another one or has changed (device, inode, size, change
// and modification times with nanoseconds).  The cache keeps the file it read
// open, so its inode cannot be handed to a new file while the stamp is
// trusted; under the lock a writer checks the stamp again before it changes
// anything.  Reading never creates the file, its folder or its lock.
//
// The file and its lock are readable by their owner only: they hold the
// server credentials.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/regdocument.h"

namespace faldmark {

class RegistryFile {
public:
    // The hive every section of the file starts with.
    static const QString kHive;

    explicit RegistryFile(const QString& path = DefaultPath());
    static QString DefaultPath();
    const QString& Path() const { return path_; }

    // The current contents, shared and never changed afterwards; a missing
    // file is an empty registry.  Throws RegistryError for a file that
    // cannot be read or is not REGEDIT4.
    std::shared_ptr<const RegDocument> Read() const;
    // Applies change to the current contents and stores the result; a
    // change that changes nothing writes nothing.  Inside a RegistryBatch
    // the result is stored when the batch ends.
    void Modify(const std::function<void(RegDocument&)>& change) const;

private:
    friend class RegistryBatch;
    QString path_;
    QString key_;  // the absolute path, one cache and one lock per file
};

// Groups the changes one operation makes (the program's start, its close, an
// import) into one locked read-modify-write: the first change takes the lock
// and reads the file, later changes and every read of this process see the
// changed contents, and the end of the outermost batch writes the file once
// and releases the lock.  Before its first change a batch reads the file as
// it was at its first read, like an operation that read everything at once.
// A batch that changes nothing neither locks nor writes.  Batches nest; only
// the outermost one writes.
class RegistryBatch {
public:
    explicit RegistryBatch(const RegistryFile& file = RegistryFile());
    // Ends the batch when Commit was not called; a failure to write then
    // goes to stderr.
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Ends the batch; the outermost one writes what changed.  Throws
    // RegistryError when the file cannot be written.
    void Commit();

private:
    RegistryFile file_;
    bool open_ = true;
};

}  // namespace faldmark
