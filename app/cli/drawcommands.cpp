// Which command lines draw: a chart, and a report printed onto a PDF file.
// Only they need Qt's GUI side, which faldmark-cli does not load.
#include <cstring>

#include "cli/commands.h"

namespace faldmark::cli {
namespace {

// The command word: the first argument after the program's own options.
const char* CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0) return argv[i];
    return "";
}

}  // namespace

bool WantsPrinting(int argc, char** argv) {
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "report") == 0) report = true;
        if (report && std::strcmp(argv[i], "--print") == 0) return true;
    }
    return false;
}

bool WantsChart(int argc, char** argv) { return std::strcmp(CommandWord(argc, argv), "chart") == 0; }

}  // namespace faldmark::cli
