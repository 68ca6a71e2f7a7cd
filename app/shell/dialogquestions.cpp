/*
 * Fills a TDialogQuestions with lambdas that open the platform's file, print and page set-up
 * dialogs, and keeps one shared set. PlatformDialogs builds a fresh set on each call.
 * DialogQuestions initialises its static copy from it on first use and returns a reference, so a
 * caller can replace single members of the shared set.
 */
#include "shell/dialogquestions.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace faldmark {

TDialogQuestions PlatformDialogs() {
    TDialogQuestions q;
    q.SaveFileName = [](QWidget* parent, const QString& caption, const QString& filter, const QString& suffix) {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        // A dialog that is accepted with no file selected still counts as cancelled and gives an
        // empty name.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    q.OpenFileName = [](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };
    q.ChoosePrinter = [](QWidget* parent, QPrinter& printer) {
        QPrintDialog dialog(&printer, parent);
        // Printing to a file is offered in the print dialog.
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        return dialog.exec() == QDialog::Accepted;
    };
    q.SetUpPrinter = [](QWidget* parent, QPrinter& printer) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return q;
}

TDialogQuestions& DialogQuestions() {
    // This is built once, on first call; later changes to the returned set persist for the rest of
    // the process.
    static TDialogQuestions questions = PlatformDialogs();
    return questions;
}

}  // namespace faldmark
