/*
 * Path text, folder listing and file opening helpers over POSIX calls, with names matched ignoring
 * case. FindFiles and MatchesMask share the Glob matcher. FileExists, PathExists and
 * DirectoryExists each call stat, which follows links. Reading goes through OpenRegularFile, which
 * refuses anything but a regular file before a read could block, and ReadFileBytes and
 * OpenRegularFileStream build on it.
 */
#include "util/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "util/textutil.h"

namespace rillog {

std::string ToSlashes(std::string_view path) {
    std::string out(path);
    // Every backslash is replaced, not only leading or trailing ones.
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string WithSlash(std::string_view folder) {
    std::string out = ToSlashes(folder);
    // Only one slash is added. An empty folder stays empty, so joining to it gives a relative
    // name.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    return out;
}

namespace {

bool Glob(std::string_view name, std::string_view mask) {
    // starM and starN remember the last '*' and the name position up to which it has absorbed
    // characters, for backtracking.
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            // On a mismatch after a '*', the star takes one more character and matching resumes
            // after it. With "a*c" on "abxc", the star takes "b" and fails at "x", then takes
            // "bx", and "c" matches.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Glob alone would need a dot for "*.*", so "README" would fail; these two masks match every
    // name.
    if (mask == "*.*" || mask == "*") return true;
    return Glob(name, mask);
}

std::vector<std::string> FindFiles(std::string_view folder, std::string_view mask) {
    std::string dir = WithSlash(folder);
    std::string m = ToSlashes(mask);
    std::string sub;  // a sub-folder in the mask stays in front of each name
    size_t slash = m.rfind('/');
    if (slash != std::string::npos) {
        sub = m.substr(0, slash + 1);
        dir += sub;
        m = m.substr(slash + 1);
    }
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    // A folder that cannot be opened yields an empty list, the same as no match.
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (MatchesMask(n, m)) names.push_back(sub + std::string(n));
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = LowerCase(a), lb = LowerCase(b);
        // Names that are equal in lower case are ordered by their exact bytes, so "A.txt" comes
        // before "a.txt" and the order does not depend on readdir.
        return la != lb ? la < lb : a < b;
    });
    return names;
}

std::string FindFileIgnoringCase(std::string_view folder, std::string_view name) {
    std::string dir = WithSlash(folder);
    std::string exact = dir + std::string(name);
    struct stat st;
    // An exact match needs no scan; stat follows links and accepts any kind of entry.
    if (stat(exact.c_str(), &st) == 0) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return exact;
    std::string found;
    while (dirent* e = readdir(d)) {
        // When several entries differ only in case, the first in readdir order wins.
        if (SameText(e->d_name, name)) {
            found = dir + e->d_name;
            break;
        }
    }
    closedir(d);
    return found.empty() ? exact : found;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string ExpandHome(std::string_view path) {
    if (path == "~") return HomeFolder();
    // Only "~" and "~/..." are expanded, and "~name/..." comes back unchanged. substr(1) keeps the
    // slash, so "~/x" becomes home + "/x".
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/') return HomeFolder() + std::string(path.substr(1));
    return std::string(path);
}

int OpenRegularFile(const std::string& path) {
    // Opened without blocking: opening a named pipe for reading would wait
    // for a writer that may never come.  Only a regular file is kept, and it
    // is then read in the normal, blocking way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    // Blocking is restored once the file is known to be regular, so later reads wait for data as
    // usual.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FILE* OpenRegularFileStream(const std::string& path) {
    int fd = OpenRegularFile(path);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "rb");
    // The descriptor is closed when no stream takes it.
    if (!f) ::close(fd);
    return f;
}

int CreateRegularFile(const std::string& path) {
    // Whatever has the name (a file left behind, a pipe, a link) goes first,
    // and the file is made new: a pipe could block the writer, a link could
    // send the bytes elsewhere.
    ::unlink(path.c_str());
    // O_EXCL fails if something takes the name again between unlink and open, and O_NOFOLLOW
    // refuses a link. A failed unlink, such as for a missing name, is ignored.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

bool ReadFileBytes(const std::string& path, std::string& out) {
    out.clear();
    int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    char buf[1 << 15];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // An error partway through leaves no partial content.
    if (!ok) out.clear();
    return ok;
}

}  // namespace rillog
