// The application object of faldmark-cli: a core application for every
// command but those that draw charts, which get a widget application on
// Qt's offscreen platform (no display needed, none used).
#pragma once

#include <QCoreApplication>
#include <memory>

namespace faldmark::cli {

std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv);

}  // namespace faldmark::cli
