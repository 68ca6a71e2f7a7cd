// TDownloadRun: one download run over the registered sites selected for it.
// It fetches the server index when a site's access file cannot be had,
// checks for a newer program version, brings each site up to date
// (sitedownload.h), writes the download log qkdownload.txt line by line,
// posts the statistics report (only with the setting Qkr on) and offers a
// newer program version (stored in the drop folder, never run).
//
// How a window drives it
// ----------------------
// The run works in the thread that owns the HTTP client (the main thread),
// never in a worker: each request waits in a local event loop inside
// TFtpByHttp, so while a request is under way the window repaints, its
// timers tick and its Cancel button is answered; between requests LogMessage
// lets pending events through as well.  A window therefore:
//   1. keeps one TFtpByHttp and one TDownloadRun for the program's life (the
//      server list stays known between runs);
//   2. connects the signals below to its labels and progress bar (they are
//      emitted in the main thread, directly);
//   3. calls Run() from its idle handler once shown; Run() returns when the
//      run is over (or throws after its clean-up), then the window closes;
//   4. calls Cancel() from the Cancel button: it only sets flags and aborts
//      the request under way, so Run() returns within a moment.  The window
//      must not be deleted while Run() is on the stack; close it when Run()
//      returns.
// Hourglass, status text and progress also go to Screen() (BeginBusy,
// SetStatus, SetProgress, EndBusy); the update question goes to Screen().Ask.
//
// faldmark-cli drives it the same way without a window (cli/download.cpp).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "download/downloadlog.h"
#include "download/downloadsettings.h"
#include "download/ftpbyhttp.h"
#include "download/serverlist.h"
#include "download/sitedownload.h"
#include "platform/datetime.h"
#include "sites/downloadselection.h"
#include "sites/regsite.h"

namespace faldmark {

// Dial-up before and hang-up after a run; none: a permanent connection.
class TDownloadDialer {
public:
    virtual ~TDownloadDialer() = default;
    virtual void DialIfNeeded() = 0;
    virtual void HangUpIfNeeded() = 0;
    // The dial-before-download switch, as the report tells it.
    virtual bool DialsBeforeDownload() const = 0;
};

// What a site reached in the run (read before the report resets the stages).
struct TSiteOutcome {
    QString name;
    int stage = 0;  // TSiteDownload::kStage...; kStageUpdating when the site was brought up to date
    bool finished = false;  // every step of the site ran to its end
    quint32 filesFetched = 0;
    quint32 logFilesFetched = 0;
    int failedFiles = 0;  // files that did not arrive (fetched again next run)
    QString problem;  // the first logged failure and its reason
    // Every step ran and every listed file arrived.
    bool Complete() const { return finished && failedFiles == 0; }
};

struct TDownloadOutcome {
    bool cancelled = false;
    QString error;  // the failure that ended the run early, empty when none
    std::vector<TSiteOutcome> sites;  // in the order of the run
    HttpCounters counters;
    // Every site of the run finished with every file it needed, no cancel,
    // no error.
    bool AllSitesDone() const;
};

// Another download run on the same main logging directory (the window and
// a cron job, two cron jobs) holds its lock.
class DownloadBusyError : public Error {
public:
    explicit DownloadBusyError(const QString& lockFile)
        : Error(QStringLiteral("A download is already running (it holds %1); this one ends").arg(lockFile)) {}
};

class TDownloadRun : public QObject, public TDownloadReporter {
    Q_OBJECT
public:
    explicit TDownloadRun(TFtpByHttp& client, QObject* parent = nullptr);
    ~TDownloadRun() override;

    // Read when a run starts unless set (tests set them).
    void SetSettings(const TDownloadSettings& settings);
    const TDownloadSettings& Settings() const { return settings_; }
    // The registered sites in the site selector's order (not owned; they
    // must outlive Run) and which of them the run takes.
    void SetSites(std::vector<TRegSite*> sites, const TDownloadSelection& selection);
    // Sets every selected site's SiteVersion to -1 so that its site files
    // are fetched whatever version it has.
    void ForceSiteFiles();
    void SetDialer(TDownloadDialer* dialer) { dialer_ = dialer; }
    // The open shared templates file's path (qkt.dat of the main logging
    // directory when empty); fetched site files replace it.
    void SetSharedTemplatesPath(const QString& path) { sharedTemplatesPath_ = path; }

    // The whole run.  Throws Error "Unable to create download log file -
    // directory does not exist <dir>" when the main logging directory is
    // missing, and DownloadBusyError when another run holds the main logging
    // directory's lock (nothing done, its log untouched); re-throws a
    // failure of a step after the clean-up (report when due, hang-up); the
    // outcome then is LastOutcome().  A site that fails does not stop the
    // run: the next site follows.
    TDownloadOutcome Run();
    const TDownloadOutcome& LastOutcome() const { return outcome_; }

    // From a Cancel button during Run: logs "Cancelling Download...", sets
    // the flags and aborts the request under way.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

    // The run's server index (kept between runs).
    TServerList& Servers() { return servers_; }
    QString LogFilePath() const;
    // The run's lock: flock(2) on this file of the main logging directory,
    // held from before the log is opened until the run ends.
    QString LockFilePath() const;
    static constexpr const char* kLockFileName = "qkdownload.lock";

    // TDownloadReporter: siteText to the step label and statusText to the
    // status text, each only when not null; mode 0 logs siteText, 1 logs
    // statusText, -1 nothing.
    void LogMessage(const QString& siteText, const QString& statusText, int mode) override;
    void LogLine(const QString& line) override;
    bool RunCancelled() const override { return cancelled_; }

signals:
    void stepText(const QString& text);    // the bold step label
    void statusText(const QString& text);  // the status bar's text
    // The client's state, only when the setting Diag has its lowest bit set.
    void httpText(const QString& text);
    void transferActive(bool active);  // a request is under way
    void progress(qint64 bytesSoFar, qint64 bytesExpected);
    // Each line of qkdownload.txt as it is written (time, tab, message).
    void logLine(const QString& line);
    // A program update stored in the drop folder: the window offers to open
    // its folder; nothing downloaded is ever run.
    void updateFetched(const QString& path);
    // The shared templates file was fetched anew at that path: reopen it.
    void sharedTemplatesFetched(const QString& path);
    void runStarted();
    void runFinished();

private:
    void RunSites();
    void CheckServerVersion();
    void OfferUpdate();
    void FetchUpdate();
    void SendReport();
    void SelectServer(int index);
    void ConnectClient();
    void DisconnectClient();
    std::vector<TRegSite*> SelectedSites() const;
    TSiteDownloadContext SiteContext() const;
    void NoteSitesNotReached(const QString& why);

    TFtpByHttp& client_;
    TDownloadSettings settings_;
    bool settingsGiven_ = false;
    std::vector<TRegSite*> sites_;
    TDownloadSelection selection_;
    TDownloadDialer* dialer_ = nullptr;
    QString sharedTemplatesPath_;
    TServerList servers_;
    std::unique_ptr<TDownloadLog> log_;
    TDownloadOutcome outcome_;
    bool cancelled_ = false;
    bool reportDue_ = false;
    TDateTime runStart_ = 0;
    QString serverFolder_ = QStringLiteral("/");
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace faldmark
