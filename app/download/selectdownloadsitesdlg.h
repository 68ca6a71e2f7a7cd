// The download site selection ("Select Sites for Download"): one tick per
// registered site, in the site selector's order, ticked when the site is
// chosen for download.  OK stores every site's tick; with "Force Download
// Site Files" the ticked sites fetch their site files at the next download
// even when the server's version equals theirs.  OK with no site ticked
// stores the ticks and then ends like Cancel.
#pragma once

#include <QDialog>

#include "sites/sites.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace faldmark {

class TSelectDownloadSitesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDownloadSitesDlg(QWidget* parent = nullptr);

    // Fills the list from the sites (the selector's order), each ticked as
    // its Download flag says, and clears "Force Download Site Files".  The
    // sites must outlive the dialog's showing.
    void Fill(const TSiteList& sites, const TDownloadSelection& selection);

    void accept() override;

private:
    void SetAllTicks(bool ticked);

    // The sites of the list's entries, in order.
    std::vector<TRegSite*> sites_;
    QListWidget* CheckListBox1;
    QCheckBox* cbForceData;
    QPushButton *OKBtn, *CancelBtn, *SelectAllBtn, *SelectNoneBtn;
};

// Shows the selection for the sites; true when OK was pressed with at least
// one site ticked (the download is then to run).
bool SelectDownloadSites(const TSiteList& sites, const TDownloadSelection& selection, QWidget* parent);

}  // namespace faldmark
