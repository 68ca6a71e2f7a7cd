// The platform's dialogs through which the window's commands ask which file
// to write or read, which printer to print on and how its pages are set
// up.  Every such question goes through here, so that a test can answer it
// in place of the dialog.
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace faldmark {

struct TDialogQuestions {
    // The file to write, "" when cancelled; a name typed without an
    // extension gets suffix.  filter as QFileDialog takes it.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix)>
        SaveFileName;
    // An existing file to read, "" when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> OpenFileName;
    // The print dialog, printing to a file allowed: true on OK, with the
    // printer set as chosen.
    std::function<bool(QWidget* parent, QPrinter& printer)> ChoosePrinter;
    // The printer set-up dialog (paper, orientation): true on OK.
    std::function<bool(QWidget* parent, QPrinter& printer)> SetUpPrinter;
};

// The questions in use: the platform's dialogs unless replaced.
TDialogQuestions& DialogQuestions();
// The platform's dialogs.
TDialogQuestions PlatformDialogs();

}  // namespace faldmark
