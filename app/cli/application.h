// The application object of faldmark-cli.  There are two programs of the
// same commands: faldmark-cli links Qt Core alone, so that a script's
// listing or report starts without loading the GUI libraries, and hands a
// command that draws (a chart, report --print) to faldmark-cli-draw, which
// links the window's chart widgets and gives that command a widget
// application on Qt's offscreen platform (no display needed, none used).
#pragma once

#include <QCoreApplication>
#include <memory>

namespace faldmark::cli {

// faldmark-cli: a core application, after handing a drawing command over
// to faldmark-cli-draw (this process then never returns from here);
// faldmark-cli-draw: the application the command needs.
std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv);

}  // namespace faldmark::cli
