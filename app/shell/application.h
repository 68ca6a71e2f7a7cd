// The program's application object.  An exception that no handler caught
// ends in a message box, and the program goes on, as a desktop program's
// default error handler does.
#pragma once

#include <QApplication>

namespace faldmark {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of an exception that reached the event loop.
    static void ShowException(const QString& message);
};

}  // namespace faldmark
