#include "shell/application.h"

#include <exception>

#include "platform/error.h"
#include "platform/screen.h"
#include "shell/appicon.h"

namespace faldmark {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Faldmark"));
    setApplicationDisplayName(QStringLiteral("Faldmark"));
    setQuitOnLastWindowClosed(false);  // the main window ends the program itself
    // The icon of the desktop entry faldmark.desktop.
    setWindowIcon(AppIcon());
    setDesktopFileName(QStringLiteral("faldmark"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        // An expression's range error, a property that is not a number and
        // any other failure of the core end here as a message too.
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("An unknown error occurred"));
    }
    return false;
}

void TApplication::ShowException(const QString& message) {
    // Through the program's screen: the main window's message box while it
    // is there, stderr before and after.
    Screen().ShowMessage(message, TScreen::MessageKind::Warning);
}

}  // namespace faldmark
