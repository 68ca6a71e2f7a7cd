// TFrmExport, "Export Data": the open site's logged series in a check list,
// the period, the interval and the file to write (the directory shown
// whole, with a button to choose another); "&Export" writes the ticked
// series (ExportData) with its progress in the status bar, its rows' dates
// and times in the formats on screen; an end before the start is refused.
// "&Done" closes.
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace faldmark {

class TMyLogMgr;

class TFrmExport : public QDialog {
    Q_OBJECT
public:
    // siteFolder: the open site's folder, with its log manager.
    TFrmExport(TMyLogMgr& logMgr, const QString& siteFolder, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SelectAll(bool ticked);
    void buttExportClick();
    void buttDirClick();
    // Widens the dialog until the directory shows whole.
    void FitDirectory();

    TMyLogMgr& logMgr_;
    QString siteFolder_;
    QListWidget* lbSeries;
    QPushButton *buttSelectAll, *buttSelectNone, *buttExport, *buttDone, *buttDir;
    QDateEdit *dtpStart, *dtpEnd;
    QLineEdit *edIntv, *edFile, *edDir;
    QCheckBox* cbxSiteField;
    QStatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
};

}  // namespace faldmark
