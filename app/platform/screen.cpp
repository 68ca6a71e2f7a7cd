/*
 * Screen returns the screen set by SetScreen, else one function-static console screen;
 * StartProgram's default starts the program detached through QProcess.
 */
#include "platform/screen.h"

#include <QProcess>

#include "platform/consolescreen.h"

namespace faldmark {
namespace {

TScreen* current = nullptr;

}  // namespace

bool TScreen::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

TScreen& Screen() {
    static TConsoleScreen console;
    return current ? *current : console;
}

void SetScreen(TScreen* screen) { current = screen; }

}  // namespace faldmark
