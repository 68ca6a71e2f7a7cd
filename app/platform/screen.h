// The core's one door to the screen.  The main window implements it with
// its status bar, hourglass and message boxes; faldmark-cli and the tests
// implement it without a window (consolescreen.h).
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

class TScreen {
public:
    enum class MessageKind { Plain, Information, Warning };
    enum class Buttons { YesNo, YesNoCancel, OkCancel };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~TScreen() = default;

    // Hourglass on, the message in the status bar, progress 0 / all back off.
    virtual void BeginBusy(const QString& message) = 0;
    virtual void EndBusy() = 0;
    // Clamped to 0 ... 100.
    virtual void SetProgress(int percent) = 0;
    virtual void SetStatus(const QString& message) = 0;
    virtual void ShowMessage(const QString& text, MessageKind kind = MessageKind::Plain) = 0;
    // The caption names the question's window; empty: the program's name.
    virtual Answer Ask(const QString& question, Buttons buttons, const QString& caption = QString()) = 0;
    // The desktop's editor for a text file (site.ini, the download log).
    virtual bool OpenInEditor(const QString& path) = 0;
    // Starts a program with an argument list, never through a shell.
    virtual bool StartProgram(const QString& program, const QStringList& arguments);
};

// The program's screen; a console screen until one is set.
TScreen& Screen();
// Not owned; null puts the console screen back.
void SetScreen(TScreen* screen);

}  // namespace faldmark
