// farmgen server: the command line of the server tree writer.
#pragma once

#include <functional>
#include <string>

namespace rillog::farmgen {

// argv[0] is the tree's folder, the options follow; usage(problem) prints
// the usage and gives the exit code for a wrong command line.
int ServerCommand(int argc, char** argv, const std::function<int(const std::string&)>& usage);

}  // namespace rillog::farmgen
