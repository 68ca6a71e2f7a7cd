#include "shell/application.h"

#include <QMessageBox>
#include <exception>

#include "platform/error.h"

namespace faldmark {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Faldmark"));
    setApplicationDisplayName(QStringLiteral("Faldmark"));
    setQuitOnLastWindowClosed(false);  // the main window ends the program itself
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Faldmark"), message, QMessageBox::Ok);
    box.exec();
}

}  // namespace faldmark
