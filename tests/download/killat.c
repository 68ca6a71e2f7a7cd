/* Preloaded into faldmark-cli by the download tests: kills the process
 * (SIGKILL, as kill -9 does) at one chosen file-system call, so that a test
 * can stop a download at an exact point of its work and look at what it left.
 *
 *   FALDMARK_KILL_AT=OP:NAME[:N]
 *
 * OP "rename": just before the N-th rename onto a file called NAME;
 * OP "unlink": just before the N-th removal of a file called NAME;
 * OP "unlinked": just after it.  NAME is a file name without its folder;
 * "*.ste" matches every name ending in ".ste".  N defaults to 1.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char op[16];
static char name[256];
static int wanted = 1;
static int seen;
static int ready = -1;

static void Setup(void) {
    if (ready >= 0) return;
    ready = 0;
    const char* setting = getenv("FALDMARK_KILL_AT");
    if (!setting) return;
    const char* colon = strchr(setting, ':');
    if (!colon || (size_t)(colon - setting) >= sizeof op) return;
    memcpy(op, setting, (size_t)(colon - setting));
    op[colon - setting] = 0;
    const char* rest = colon + 1;
    const char* count = strchr(rest, ':');
    const size_t length = count ? (size_t)(count - rest) : strlen(rest);
    if (length == 0 || length >= sizeof name) return;
    memcpy(name, rest, length);
    name[length] = 0;
    if (count) wanted = atoi(count + 1);
    ready = 1;
}

static int Matches(const char* kind, const char* path) {
    Setup();
    if (ready != 1 || !path) return 0;
    const int after = strcmp(op, "unlinked") == 0;
    if (strcmp(kind, after ? "unlink" : op) != 0) return 0;
    const char* slash = strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (name[0] == '*') {
        const size_t n = strlen(name + 1), b = strlen(base);
        if (b < n || strcmp(base + b - n, name + 1) != 0) return 0;
    } else if (strcmp(base, name) != 0) {
        return 0;
    }
    return ++seen == wanted;
}

static void Die(void) {
    raise(SIGKILL);
    _exit(137);
}

int rename(const char* from, const char* to) {
    static int (*next)(const char*, const char*);
    if (!next) next = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (Matches("rename", to)) Die();
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static int (*next)(int, const char*, int, const char*);
    if (!next) next = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    if (Matches("rename", to)) Die();
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static int (*next)(int, const char*, int, const char*, unsigned);
    if (!next) next = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    if (Matches("rename", to)) Die();
    return next(fromDir, from, toDir, to, flags);
}

static int Unlinked(int result, const char* path, int matched) {
    (void)path;
    if (matched && result == 0 && strcmp(op, "unlinked") == 0) Die();
    return result;
}

int unlink(const char* path) {
    static int (*next)(const char*);
    if (!next) next = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    const int matched = Matches("unlink", path);
    if (matched && strcmp(op, "unlink") == 0) Die();
    return Unlinked(next(path), path, matched);
}

int unlinkat(int dir, const char* path, int flags) {
    static int (*next)(int, const char*, int);
    if (!next) next = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    const int matched = Matches("unlink", path);
    if (matched && strcmp(op, "unlink") == 0) Die();
    return Unlinked(next(dir, path, flags), path, matched);
}
