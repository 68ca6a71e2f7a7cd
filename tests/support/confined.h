// Runs faldmark-cli as clirun.h does, but behind a shell script that first
// sets up what the test needs around it: a small tmpfs as a full disk, a
// read-only bind mount, a limit on file sizes.  The script gets the command
// as "$@" and runs it with `"$@"`, or ends with `exec "$@"`; whatever it
// prints after the command is added to the output.  The command's output and
// messages reach the test through pipes, which a limit on file sizes leaves
// alone.
//
// With privateMounts the script runs in a private user and mount namespace
// (unshare -rm): its mounts vanish with it, and it works as root or not.
// PrivateMountsWork() tells whether the machine allows that (tests that need
// it skip otherwise).
#pragma once

#include <string>

#include "clirun.h"
#include "shellrun.h"
#include "tempdir.h"

inline bool PrivateMountsWork() {
    static const bool works = [] {
        TempDir dir;
        int status = -1;
        RunShell("unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs \"" + dir.path() +
                     "\" && touch \"" + dir.path() + "probe\"' 2>/dev/null",
                 &status);
        return status == 0;
    }();
    return works;
}

// The settings file lies in dir, the home folder too with ownHome.
inline CliRun CliConfined(const TempDir& dir, const std::string& script, const std::string& args,
                          bool privateMounts, bool ownHome = false) {
    const std::string scriptFile = dir.Write("confine.sh", script);
    const std::string errFile = dir.file("stderr.txt"), statusFile = dir.file("status.txt");
    const std::string env = CliEnvironment(dir, ownHome);
    const std::string runner = privateMounts ? "unshare -rm sh " : "sh ";
    // Messages go through cat into the file, the status into its own file.
    const std::string cmd = "{ { " + env + runner + "'" + scriptFile + "' '" FALDMARK_CLI "' " + args +
                            " 2>&1 1>&3 3>&-; echo $? > '" + statusFile + "'; } | cat > '" + errFile +
                            "'; } 3>&1; exit $(cat '" + statusFile + "')";
    return RunCapturingMessages(cmd, errFile);
}

// A script line that limits every file the command writes to blocks of 512
// bytes; a write beyond fails with "File too large" instead of ending the
// program by signal.
inline std::string FileSizeLimit(int blocks) { return "trap '' XFSZ\nulimit -f " + std::to_string(blocks) + "\n"; }
