#include "cli/application.h"
#include "cli/commands.h"

#include <QApplication>

#include <cstring>

#include "platform/offscreen.h"

namespace faldmark::cli {

namespace {

// The command word: the first argument after the program's own options.
const char* CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) != 0) return argv[i];
    return "";
}

}  // namespace

std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv) {
    // Only a chart or a printout draws; everything else needs no GUI side.
    const bool chart = std::strcmp(CommandWord(argc, argv), "chart") == 0;
    if (!chart && !WantsPrinting(argc, argv)) return std::make_unique<QCoreApplication>(argc, argv);
    // Drawn without a display (a printout may be sent to another platform
    // through QT_QPA_PLATFORM).
    UseOffscreenPlatform(!chart);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace faldmark::cli
