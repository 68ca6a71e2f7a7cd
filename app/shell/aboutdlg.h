// The about window: the program's version, the data-source library's
// version string, the Qt it runs on, the licences of the libraries the
// program is built with, and where its copyright file is.
#pragma once

#include <QDialog>

namespace faldmark {

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* parent = nullptr);

    // The lines of versions shown at the top.
    static QString VersionText();
    // The licences, as HTML, with a link to the copyright file.
    static QString LicenceText();
    // The copyright file installed with the program: share/doc/faldmark/
    // beside its bin/ folder (in the build tree too).
    static QString CopyrightFile();

private:
    // The sentence that points to the copyright file, or to the licence's
    // text on the web when the file is not there.
    static QString CopyrightPointer();
};

}  // namespace faldmark
