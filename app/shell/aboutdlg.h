// The about window: the program's version, the data-source library's
// version string, the Qt it runs on, and the licences of the libraries the
// program is built with.
#pragma once

#include <QDialog>

namespace faldmark {

class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutDlg(QWidget* parent = nullptr);

    // The lines of versions shown at the top.
    static QString VersionText();
    // The licences, as HTML.
    static QString LicenceText();
};

}  // namespace faldmark
