// File names and folders.  Site folders come from Windows machines: masks
// and file names match ignoring case, and "\" in a path is a separator.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rillog {

// "\" becomes "/".
std::string ToSlashes(std::string_view path);
// The folder with exactly one "/" at its end (an empty folder stays empty).
std::string WithSlash(std::string_view folder);
// Matches a name against a mask of "*" and "?" ignoring case; "*.*" matches
// every name, as on Windows.
bool MatchesMask(std::string_view name, std::string_view mask);
// Names (without folder) of the entries of folder + mask, files and folders
// alike, "." and ".." left out.  The mask may carry a sub-folder
// ("logs/*.qkd"), which then stays in front of each name.  Sorted ignoring case, as a Windows file system lists them.
std::vector<std::string> FindFiles(std::string_view folder, std::string_view mask);
// The path of name inside folder, whatever the case of the name on disk; the
// plain joined path when nothing matches.
std::string FindFileIgnoringCase(std::string_view folder, std::string_view name);
bool FileExists(const std::string& path);  // a regular file
bool PathExists(const std::string& path);  // anything: a file, folder, pipe or device
// The user's home folder ($HOME, else the password database), no "/" at its end.
std::string HomeFolder();
// "~" or "~/..." at the start of a path becomes the home folder.
std::string ExpandHome(std::string_view path);
// A read-only descriptor of a regular file (folders, devices and pipes are
// refused without waiting on them); -1 when there is none.
int OpenRegularFile(const std::string& path);
// The same as a stdio stream for binary reading; null when there is none.
FILE* OpenRegularFileStream(const std::string& path);
// A new regular file for writing in place of whatever had the name; -1 when
// it cannot be made.
int CreateRegularFile(const std::string& path);
// The whole content of a regular file; false (and out empty) when there is
// no such file or it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);
bool DirectoryExists(const std::string& path);

}  // namespace rillog
