// The main window's download commands: "Download data..." with its site
// selection, the download run in its window (also for the command line's
// -D), and the open site closed before the run and opened again after it.
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include "download/downloadform.h"
#include "download/downloadrun.h"
#include "download/ftpbyhttp.h"
#include "download/mnras.h"
#include "download/selectdownloadsitesdlg.h"
#include "platform/inifile.h"
#include "shell/application.h"
#include "shell/main.h"

namespace faldmark {

void TForm1::FileDownload1Execute() {
    if (downloading_) return;
    if (SelectDownloadSites(sites_, download_, this)) DownloadData1Click();
}

void TForm1::DownloadData1Click() {
    if (downloading_ || !created_) return;
    // The site goes while its files are replaced, and the selector shows
    // none until the run is over.
    suppressPageChange_ = true;
    const int selected = actions_.SitesCombo->currentIndex();
    FreeSite();
    DeselectSite();
    suppressPageChange_ = false;
    repaint();
    auto reopen = [this, selected] {
        if (selected >= 0 && selected < actions_.SitesCombo->count()) actions_.SitesCombo->setCurrentIndex(selected);
    };
    if (!QDir(mainLogDir_).exists()) {
        reopen();
        TApplication::ShowException(QStringLiteral("Unable to create download log file - directory does not exist ") +
                                    mainLogDir_);
        return;
    }

    if (!http_) {
        http_ = std::make_unique<TFtpByHttp>();
        downloadRun_ = std::make_unique<TDownloadRun>(*http_);
    }
    // The settings of the client are read afresh for every run, so that
    // the preferences' changes count at once.
    http_->ApplySettings(ReadHttpClientSettings());
    std::vector<TRegSite*> sites;
    for (const auto& site : sites_) sites.push_back(site.get());
    downloadRun_->SetSites(sites, download_);
    // The run dials the connection in use first when the preferences ask
    // for it, and hangs up afterwards.
    downloadRun_->SetDialer(ras_);
    downloadRun_->SetSharedTemplatesPath(templates_ ? templates_->FileName() : QString());
    QString updateFetched;
    const auto templatesConnection = connect(downloadRun_.get(), &TDownloadRun::sharedTemplatesFetched, this,
                                             [this](const QString& path) { templates_ = std::make_unique<TIniFile>(path); });
    const auto updateConnection = connect(downloadRun_.get(), &TDownloadRun::updateFetched, this,
                                          [&updateFetched](const QString& path) { updateFetched = path; });

    downloading_ = true;
    QString error;
    {
        TDownloadForm form(*downloadRun_, (programSettings_.Diag & 1) != 0, this);
        if (ras_) form.ShowDialUp(*ras_);
        form.Execute(&error);
    }
    downloading_ = false;
    disconnect(templatesConnection);
    disconnect(updateConnection);
    reopen();
    if (!error.isEmpty()) TApplication::ShowException(error);
    // A fetched program is offered as any new version in the drop folder
    // is: its folder is opened, it is never run from here.
    if (!updateFetched.isEmpty()) QTimer::singleShot(0, this, &TForm1::CheckNewVersion);
}

void TForm1::RunRequestedDownload() {
    downloadQueued_ = false;
    if (!download_.Wanted() || downloading_) return;
    const bool exitAfterwards = download_.Has(TDownloadSelection::kExitAfterwards);
    DownloadData1Click();
    download_ = TDownloadSelection();
    if (exitAfterwards) close();
}

}  // namespace faldmark
