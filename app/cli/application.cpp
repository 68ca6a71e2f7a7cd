// The application object of faldmark-cli-draw, the program that runs the
// commands that draw.
#include "cli/application.h"
#include "cli/commands.h"

#include <QApplication>

#include "platform/offscreen.h"

namespace faldmark::cli {

std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv) {
    // Only a chart or a printout draws; everything else needs no GUI side.
    const bool chart = WantsChart(argc, argv);
    if (!chart && !WantsPrinting(argc, argv)) return std::make_unique<QCoreApplication>(argc, argv);
    // Drawn without a display (a printout may be sent to another platform
    // through QT_QPA_PLATFORM).
    UseOffscreenPlatform(!chart);
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace faldmark::cli
