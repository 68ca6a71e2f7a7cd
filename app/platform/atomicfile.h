// Files are replaced whole: written to a temporary file beside their place,
// flushed, and renamed over it, so a reader or a crash sees the old file or
// the new one, never a part.  Every writer of the program goes through here,
// so that links, letter case and failures follow one rule:
//
// - A file the user names and a settings file the program owns are written
//   through a symbolic link to its target (atomically beside the target) and
//   the link stays: users keep such files as links into a dotfiles folder.
// - A file whose name comes from a server or a package never follows a link:
//   the new file takes the link's place and the link's target is untouched.
// - A target that is not a regular file (a terminal, a pipe, /dev/stdout) is
//   written directly.
// - In a site folder (it comes from a Windows machine) there is one file per
//   name whatever its case: a write replaces the file whose name differs only
//   in case, and keeps the spelling on disk.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace faldmark {

struct WriteRule {
    enum class Links {
        Follow,   // user-named files and settings files
        Replace,  // names from a server or a package
    };
    Links links = Links::Follow;
    // The file is in a site folder: one file per name whatever its case.
    bool oneFilePerCase = false;
    // A new file's permission bits; an existing regular file keeps its own
    // unless keepMode is false.
    int newFileMode = 0644;
    bool keepMode = true;
    // The file and its folder reach the disk before Commit returns.  False
    // for a writer of many files that makes their file system durable once
    // (SyncFileSystem) before it records anything that relies on them.
    bool sync = true;

    static WriteRule UserFile() { return {}; }
    static WriteRule SiteFile() { return {Links::Follow, true}; }
    static WriteRule FromServer() { return {Links::Replace, true}; }
};

// Where a write of path lands under rule: the path itself, an existing name
// differing only in case, or the end of its chain of links.
QString WriteTarget(const QString& path, const WriteRule& rule = {});

// One file being written.  Nothing is visible at the target until Commit();
// destroying the writer before that removes the temporary file.  Every
// failure throws Error "Cannot write <path>: <the system's reason>".
class AtomicWriter {
public:
    explicit AtomicWriter(const QString& path, const WriteRule& rule = {});
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    void Write(QByteArrayView data);
    // The file written now: the temporary file, or the target itself when it
    // is not a regular file.  For writers that need a path of their own
    // (a PDF printer): they write it by that path before Commit().
    const QString& WorkingPath() const { return working_; }
    // Where the file lands.
    const QString& Target() const { return target_; }
    // Flushes, syncs and renames the file into place; then removes the other
    // spellings of the name (oneFilePerCase).
    void Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

private:
    [[noreturn]] void Fail(int err);

    QString path_;
    QString target_;
    QString working_;
    WriteRule rule_;
    int fd_ = -1;
    bool direct_ = false;
    bool done_ = false;
};

void WriteFileAtomically(const QString& path, QByteArrayView data, const WriteRule& rule = {});
// The former form: a user or settings file with the given mode rules.
void WriteFileAtomically(const QString& path, QByteArrayView data, int mode, bool keepMode = true);

// Copies source over dest the same way: dest is the old file or a whole
// copy.  Throws Error naming the file that cannot be read or written.
void CopyFileAtomically(const QString& source, const QString& dest, const WriteRule& rule = {});

// Makes everything written on the file system holding folder durable
// (syncfs(2)); throws Error "Cannot write <folder>: <reason>" on failure.
void SyncFileSystem(const QString& folder);

// Prefix of the temporary files a writer leaves behind when it is killed:
// path + ".tmp-".
QString AtomicTempPrefix(const QString& path);

// Removes those files.  Only for a writer holding the lock every writer of
// path takes: then any found is stale.
void RemoveAbandonedTemps(const QString& path);

}  // namespace faldmark
