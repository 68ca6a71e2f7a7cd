// faldmark-cli's application object, and its side of the commands that draw:
// they run in faldmark-cli-draw, which this process becomes (exec) before it
// does anything else, so that the other commands never load Qt's GUI
// libraries.  The drawing program lies beside this one in the build tree,
// and in FALDMARK_DRAW_FOLDER (relative to this program's folder) once
// installed.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/application.h"
#include "cli/commands.h"

namespace faldmark::cli {
namespace {

const char kDrawingProgram[] = "faldmark-cli-draw";

// The command line as main got it, before Qt takes its own options out.
std::vector<std::string>& CommandLine() {
    static std::vector<std::string> words;
    return words;
}

std::string OwnFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

std::string DrawingProgram() {
    const std::string folder = OwnFolder();
    const std::string beside = folder + '/' + kDrawingProgram;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    return folder + "/" FALDMARK_DRAW_FOLDER "/" + kDrawingProgram;
}

[[noreturn]] void HandOver() {
    const std::string program = DrawingProgram();
    std::vector<char*> argv;
    for (std::string& word : CommandLine()) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "faldmark-cli: cannot start %s, which draws charts and printouts: %s\n", program.c_str(),
                 std::strerror(errno));
    std::_Exit(1);
}

}  // namespace

std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv) {
    CommandLine().assign(argv, argv + argc);
    if (WantsChart(argc, argv) || WantsPrinting(argc, argv)) HandOver();
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Handed over at the start already; should a command line reach them all
// the same, the drawing program runs it whole.
int Chart(const QStringList&) { HandOver(); }
int PrintReport(TAirspace&, bool, const QString&) { HandOver(); }

}  // namespace faldmark::cli
