// "Import Model Data": the model files of the open site's model folder to
// choose from.  OK gives the file chosen, or Cancel when none is.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace faldmark {

class TImportModelDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImportModelDlg(QWidget* parent = nullptr);

    // The files to choose from (names in the model folder).
    void SetFiles(const QStringList& files);
    // The file last clicked.
    const QString& ModelFile() const { return modelFile_; }
    void accept() override;

    QListWidget* FileListBox1;

private:
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QString modelFile_;
};

}  // namespace faldmark
