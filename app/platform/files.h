// File names and folders of QStrings, by the rules of util/files.h: masks
// and names from Windows machines match ignoring case; "\" is a separator.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

QString ToSlashes(const QString& path);
bool MatchesMask(const QString& name, const QString& mask);
// Names of the entries of folder matching mask, sorted ignoring case.
QStringList FindFiles(const QString& folder, const QString& mask);
// The path of name inside folder whatever the case of the name on disk; the
// plain joined path when nothing matches.
QString FindFileIgnoringCase(const QString& folder, const QString& name);
// The path of an existing file or folder whose every part matches path
// ignoring case, in its spelling on disk; empty when there is none.
QString ResolvePathIgnoringCase(const QString& path);
bool FileExists(const QString& path);  // a regular file
bool DirectoryExists(const QString& path);
bool PathExists(const QString& path);  // anything: a file, folder, pipe or device

// A name that names one entry of a folder and nothing else: not empty, no
// "/" or "\\", no control character (NUL, a newline, a tab, ...), not "." or
// "..".  Names that come from outside (a package record, a server listing)
// are written only when they are plain.
bool IsPlainFileName(const QString& name);
// The name for a message or a log line, which it must not break: control
// characters written as "\n", "\t", "\r" or "\x1b".
QString PrintableName(const QString& name);
// Makes the folder and any missing parents; throws Error "Cannot create
// folder <path>: <reason>" when that fails.
void EnsureFolder(const QString& path);

// The folders one piece of work makes, removed again (those still empty)
// unless the work is kept, so that a failed command leaves no folder behind.
class TNewFolders {
public:
    TNewFolders() = default;
    TNewFolders(const TNewFolders&) = delete;
    TNewFolders& operator=(const TNewFolders&) = delete;
    ~TNewFolders();

    // EnsureFolder, remembering the levels it made.
    void Ensure(const QString& folder);
    // Whether folder was made here.
    bool Made(const QString& folder) const;
    void Keep() { kept_ = true; }

private:
    QStringList made_;
    bool kept_ = false;
};

}  // namespace faldmark
