// TPrefsDlg, "Preferences": the four pages of the program's settings
// (General, Charts, Download, Misc).  It shows the values it is given and
// hands back what the user made of them; storing and applying them is the
// core's (preferences.h).
#pragma once

#include <QDialog>
#include <QString>

#include "shell/preferences.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeView;

namespace faldmark {

class TPrefsDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { General, Charts, Download, Misc };
    // The help contexts: the dialog's, and those of its pages.
    static constexpr int kHelpContext = 11;
    static int HelpContextOf(int page);

    explicit TPrefsDlg(QWidget* parent = nullptr);

    // Fills the pages, clears the log-time-changed flag, shows the first page.
    void Load(const TPreferenceValues& values);
    TPreferenceValues Values() const;
    // "Use Logger Time" was clicked or a valid GMT offset typed.
    bool LogTimeChanged() const { return logTimeChanged_; }
    void ShowPage(Page page);
    // OK: refused while the GMT offset in use is not a whole number; the
    // dialog stays open on that field and says why.
    void accept() override;

signals:
    // The help for that context is wanted ("Help", or F1 on a page).
    void HelpRequested(int context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildGeneral();
    QWidget* BuildCharts();
    QWidget* BuildDownload();
    QWidget* BuildMisc();
    void ShowFolderInTree(const QString& folder);
    void UpdateEnabling();
    void ChooseProgram(QLineEdit* edit, const QString& title);

    QTabWidget* pages_ = nullptr;
    // General
    QLineEdit* edMLD_ = nullptr;
    QTreeView* stvMLD_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QString treeTarget_;  // the folder the tree is to show, while it reads
    // Charts
    QCheckBox* cbUseLogTime_ = nullptr;
    QLineEdit* edGMTOffset_ = nullptr;
    QCheckBox* cbCrossHair_ = nullptr;
    QRadioButton* rbLandscape_ = nullptr;
    QRadioButton* rbPortrait_ = nullptr;
    QLineEdit* edLeftMargin_ = nullptr;
    QLineEdit* edTopMargin_ = nullptr;
    QLineEdit* edRightMargin_ = nullptr;
    QLineEdit* edBottomMargin_ = nullptr;
    // Download
    QCheckBox* cbUseRAS_ = nullptr;
    QComboBox* connectionCombo_ = nullptr;
    QSpinBox* udFTPTimeout_ = nullptr;
    QSpinBox* udGetRetries_ = nullptr;
    QLineEdit* edProxyServer_ = nullptr;
    QLineEdit* edProxyPort_ = nullptr;
    QCheckBox* cbxProxyAuth_ = nullptr;
    QLineEdit* edProxyUser_ = nullptr;
    QLineEdit* edProxyPwd_ = nullptr;
    QLineEdit* edIndexServers_ = nullptr;
    QLineEdit* edMainHost_ = nullptr;
    QLineEdit* edReportURL_ = nullptr;
    // Misc
    QCheckBox* cbISO_ = nullptr;
    QButtonGroup* rgMenuStyle_ = nullptr;
    QLineEdit* edWendal_ = nullptr;
    QLineEdit* edCsvEditor_ = nullptr;

    bool logTimeChanged_ = false;
};

}  // namespace faldmark
