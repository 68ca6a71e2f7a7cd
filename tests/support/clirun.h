// Runs faldmark-cli (FALDMARK_CLI) as a script does: output on stdout,
// messages on stderr, and the exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tempdir.h"

struct CliRun {
    int status = -1;
    std::string out, err;
};

// The settings file, and with ownHome the home folder too, lie in dir.
inline CliRun Cli(const TempDir& dir, const std::string& args, bool ownHome = false) {
    std::string errFile = dir.file("stderr.txt");
    std::string env = "FALDMARK_REGISTRY='" + dir.file("registry.reg") + "' ";
    if (ownHome)
        env += "HOME='" + dir.file("home") + "' XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_CONFIG_DIRS= XDG_DATA_DIRS= ";
    std::string cmd = env + "'" FALDMARK_CLI "' " + args + " 2>'" + errFile + "'";
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}
