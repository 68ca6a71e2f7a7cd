// Runs faldmark-cli (FALDMARK_CLI) as a script does: output on stdout,
// messages on stderr, and the exit status.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "shellrun.h"
#include "tempdir.h"

struct CliRun {
    int status = -1;
    std::string out, err;
};

// The environment that puts the settings file, and with ownHome the home
// folder too, into dir.
inline std::string CliEnvironment(const TempDir& dir, bool ownHome) {
    std::string env = "FALDMARK_REGISTRY='" + dir.file("registry.reg") + "' ";
    if (ownHome)
        env += "HOME='" + dir.file("home") + "' XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_CONFIG_DIRS= XDG_DATA_DIRS= ";
    return env;
}

// Runs a shell command whose messages go to errFile; stdout, the status
// and the messages come back together.
inline CliRun RunCapturingMessages(const std::string& cmd, const std::string& errFile) {
    CliRun r;
    r.out = RunShell(cmd, &r.status);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

// The settings file, and with ownHome the home folder too, lie in dir.
inline CliRun Cli(const TempDir& dir, const std::string& args, bool ownHome = false) {
    const std::string errFile = dir.file("stderr.txt");
    return RunCapturingMessages(CliEnvironment(dir, ownHome) + "'" FALDMARK_CLI "' " + args + " 2>'" + errFile + "'",
                                errFile);
}
