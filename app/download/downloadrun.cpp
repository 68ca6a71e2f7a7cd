/*
 * Drives one download run: Run takes an exclusive lock on the main logging directory, opens the
 * download log and ties the HTTP client's signals to its own. It then dials, loads the server
 * index, checks the server's version and takes each selected site through RunSites. Each site's
 * result becomes a TSiteOutcome in outcome_, and selected sites that were never reached are added
 * afterwards with a reason. Failures are caught into an exception_ptr so that the clean-up
 * (report, hang-up, busy end, update offer, disconnect, log close) always runs in this order
 * before the failure is thrown again. LogMessage is the reporter that the site steps call back
 * into, and it lets pending events through so that Cancel is seen between requests.
 */
#include "download/downloadrun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include "download/downloadreport.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/screen.h"

namespace faldmark {

// False after a cancel or a run error even when every listed site is complete; with no sites and
// no error the loop is empty and the result is true.
bool TDownloadOutcome::AllSitesDone() const {
    if (cancelled || !error.isEmpty()) return false;
    for (const TSiteOutcome& site : sites)
        if (!site.Complete()) return false;
    return true;
}

namespace {

// An exclusive flock(2) on the run's lock file, taken without waiting; a
// killed holder releases it.
class TRunLock {
public:
    // O_NOFOLLOW refuses a symbolic link at the lock path and O_CLOEXEC keeps the descriptor out
    // of child processes; a missing file is created readable and writable by its owner only.
    explicit TRunLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            throw Error(QStringLiteral("Cannot open the download lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting;
        // that case becomes DownloadBusyError and any other errno a plain Error. errno is saved
        // first because close could overwrite it.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            if (err == EWOULDBLOCK) throw DownloadBusyError(path);
            throw Error(QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
        }
    }
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object.
    ~TRunLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable: a copy would close the same descriptor twice.
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

TDownloadRun::TDownloadRun(TFtpByHttp& client, QObject* parent) : QObject(parent), client_(client) {}

// Removes the connections made by ConnectClient before the object goes, since the client outlives
// the run.
TDownloadRun::~TDownloadRun() { DisconnectClient(); }

void TDownloadRun::SetSettings(const TDownloadSettings& settings) {
    settings_ = settings;
    // Marks the settings as given, so Run does not read them again from the registry.
    settingsGiven_ = true;
}

void TDownloadRun::SetSites(std::vector<TRegSite*> sites, const TDownloadSelection& selection) {
    sites_ = std::move(sites);
    selection_ = selection;
}

// Recomputed on each call from sites_ and selection_, in selector order, so it follows any later
// SetSites.
std::vector<TRegSite*> TDownloadRun::SelectedSites() const {
    std::vector<TRegSite*> selected;
    for (TRegSite* site : sites_)
        if (site->ShouldDownload(selection_)) selected.push_back(site);
    return selected;
}

void TDownloadRun::ForceSiteFiles() {
    // A version of -1 makes each selected site fetch its site files whatever version it has.
    for (TRegSite* site : SelectedSites()) site->SetSiteVersion(-1);
}

QString TDownloadRun::LogFilePath() const {
    return WithSlash(settings_.mainLogDir) + QLatin1String(TDownloadLog::kFileName);
}

QString TDownloadRun::LockFilePath() const { return WithSlash(settings_.mainLogDir) + QLatin1String(kLockFileName); }

// A null text leaves its label alone, while an empty non-null text clears it. The screen status
// takes siteText unless it is blank, then statusText, and nothing when both are blank; e.g. (null,
// "Selecting Server: 2", 1) shows and logs the status text only.
void TDownloadRun::LogMessage(const QString& siteText, const QString& statusText, int mode) {
    if (!siteText.isNull()) emit stepText(siteText);
    if (!statusText.isNull()) emit this->statusText(statusText);
    const QString shown = !siteText.trimmed().isEmpty() ? siteText : statusText;
    if (!shown.trimmed().isEmpty()) Screen().SetStatus(shown);
    if (log_) {
        if (mode == 0) log_->Message(siteText);
        else if (mode == 1) log_->Message(statusText);
    }
    // Between requests too the window repaints and Cancel is answered.
    QCoreApplication::processEvents();
}

void TDownloadRun::LogLine(const QString& line) {
    if (log_) log_->Line(line);
}

// The log message goes first, while log_ may still be open; setting the client's cancel aborts the
// request under way, so its wait ends at once, and RunSites and Run check cancelled_ between
// steps.
void TDownloadRun::Cancel() {
    if (log_) LogMessage(QString(), QStringLiteral("Cancelling Download..."), 1);
    cancelled_ = true;
    client_.SetCancel(true);
}

// Disconnects first so that a second run does not stack handlers and log each event twice. Diag is
// read once here, so a change during the run has no effect until the next ConnectClient.
void TDownloadRun::ConnectClient() {
    DisconnectClient();
    const bool diag = (settings_.diag & 1) != 0;
    if (diag)
        connections_.push_back(connect(&client_, &TFtpByHttp::getAttempt, this, [this](const QString& url, int attempt, int code) {
            if (log_) log_->Message(QStringLiteral("Get (%1, %2)\t%3").arg(code).arg(attempt).arg(url));
        }));
    // A time-out or a dropped connection is logged as it happens, so that a
    // stalled server shows in the log while the run waits on it.
    connections_.push_back(connect(&client_, &TFtpByHttp::attemptFailed, this, [this](const QString& reason) {
        if (log_) log_->Message(QStringLiteral("Http: ") + reason);
    }));
    connections_.push_back(connect(&client_, &TFtpByHttp::transferStart, this, [this] {
        emit transferActive(true);
        emit progress(0, 0);
    }));
    connections_.push_back(connect(&client_, &TFtpByHttp::transferEnd, this, [this] {
        emit transferActive(false);
        Screen().SetProgress(0);
    }));
    // The total from workBegin is shared by the two lambdas through a shared_ptr that lives as
    // long as either connection; it stays 0 until a size is known.
    auto expected = std::make_shared<qint64>(0);
    connections_.push_back(connect(&client_, &TFtpByHttp::workBegin, this, [expected](qint64 total) { *expected = total; }));
    connections_.push_back(connect(&client_, &TFtpByHttp::work, this, [this, expected, diag](qint64 done) {
        emit progress(done, *expected);
        // Percent only when a total is known, which avoids a division by zero; e.g. 300 of 1200
        // bytes gives 25.
        if (*expected > 0) Screen().SetProgress(int(done * 100 / *expected));
        if (diag) emit httpText(QStringLiteral("Transferring: %1bytes").arg(done));
    }));
    if (diag)
        connections_.push_back(connect(&client_, &TFtpByHttp::statusText, this, [this](const QString& text) { emit httpText(text); }));
}

void TDownloadRun::DisconnectClient() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
}

// The chosen server's host goes to the client, and a listing page name only when its folder has
// one.
void TDownloadRun::SelectServer(int index) {
    LogMessage(QString(), QStringLiteral("Selecting Server: %1").arg(index), 1);
    const TServerChoice choice = servers_.Choose(index, settings_.hosts.mainHost);
    client_.SetListingPage(choice.FolderHasListingPage() ? QLatin1String(TServerList::kListingPageName) : QString());
    client_.SetHost(choice.host);
    // The folder is kept with a leading slash, e.g. "data" becomes "/data", so the client's
    // ChangeDir takes it as absolute instead of relative to the previous folder.
    serverFolder_ = choice.folder.startsWith(u'/') ? choice.folder : u'/' + choice.folder;
    if (settings_.diag & 1) emit httpText(QStringLiteral("Server ") + choice.host);
}

// The const_cast lets this const method hand the run out as the sites' reporter, whose LogMessage
// and LogLine are not const. The templates path falls back to qkt.dat in the main logging
// directory when none was set.
TSiteDownloadContext TDownloadRun::SiteContext() const {
    TSiteDownloadContext context;
    context.client = &client_;
    context.reporter = const_cast<TDownloadRun*>(this);
    context.serverFolder = serverFolder_;
    context.userName = settings_.userName;
    context.userPassword = settings_.password;
    context.filePassword = settings_.filePassword;
    context.sharedTemplatesPath =
        sharedTemplatesPath_.isEmpty() ? WithSlash(settings_.mainLogDir) + QStringLiteral("qkt.dat") : sharedTemplatesPath_;
    return context;
}

// Adds an entry, not finished, with zero counts and the given reason, for each selected site that
// has no outcome yet, matching by name; sites already recorded, failed ones included, keep theirs.
void TDownloadRun::NoteSitesNotReached(const QString& why) {
    for (TRegSite* site : SelectedSites()) {
        bool listed = false;
        for (const TSiteOutcome& o : outcome_.sites) listed = listed || o.name == site->Name;
        if (!listed) outcome_.sites.push_back({site->Name, site->DownloadStage, false, 0, 0, 0, why});
    }
}

void TDownloadRun::RunSites() {
    const QString localIndex = WithSlash(settings_.mainLogDir) + QLatin1String(TServerList::kLocalFileName);
    // Sites run in sites_ order and unselected ones are skipped; a cancel stops the loop before
    // the next site.
    for (TRegSite* site : sites_) {
        if (cancelled_) break;
        if (!site->ShouldDownload(selection_)) continue;
        LogMessage(QStringLiteral("Connecting to ") + Capitalise(site->Name) + QStringLiteral("..."), QString(), 0);
        SelectServer(site->ServerIndex);
        // Held in an optional so that, after the server index is refreshed, the site's steps can
        // be rebuilt in place with the new server context.
        std::optional<TSiteDownload> steps(std::in_place, *site, SiteContext());
        TSiteOutcome outcome;
        outcome.name = site->Name;
        // Copies the site's stage and counters and the steps' results into outcome; it is called
        // on every exit path, so the stage is read before SendReport resets it.
        auto note = [&] {
            outcome.stage = site->DownloadStage;
            outcome.finished = steps->Finished();
            outcome.filesFetched = site->FilesFetched;
            outcome.logFilesFetched = site->LogFilesFetched;
            outcome.failedFiles = steps->FailedFiles();
            outcome.problem = steps->Problem();
        };
        try {
            // A false result from DownloadSite leads to one refresh of the server index; only when
            // Refresh returns true is the server selected again and the site tried once more with
            // new steps.
            if (!steps->DownloadSite() &&
                servers_.Refresh(client_, *this, settings_.hosts.indexServers, localIndex, settings_.filePassword, sites_)) {
                SelectServer(site->ServerIndex);
                steps.emplace(*site, SiteContext());
                steps->DownloadSite();
            }
        } catch (const FtpCancelledError&) {
            // A cancel records this site's outcome, with a reason naming its stage when the steps
            // gave none, and is thrown again so that Run stops taking sites.
            note();
            if (outcome.problem.isEmpty()) outcome.problem = QStringLiteral("cancelled at stage %1").arg(outcome.stage);
            outcome_.sites.push_back(outcome);
            throw;
        } catch (const std::exception& e) {
            // One site's failure is logged and the next site follows.
            note();
            // Forced false even if the steps reported finishing, because the exception interrupted
            // them.
            outcome.finished = false;
            const QString line = QStringLiteral("Error :  ") + Capitalise(site->Name) + QStringLiteral(" - ") +
                                 QString::fromUtf8(e.what());
            LogMessage(line, QStringLiteral(" "), 0);
            if (outcome.problem.isEmpty()) outcome.problem = line;
            outcome_.sites.push_back(outcome);
            continue;
        }
        note();
        outcome_.sites.push_back(outcome);
        // Sent only after the site succeeded, with the same path the site's steps were given.
        if (steps->SharedTemplatesFetched()) emit sharedTemplatesFetched(SiteContext().sharedTemplatesPath);
    }
}

TDownloadOutcome TDownloadRun::Run() {
    // Reset so that a second Run on the same object starts afresh; servers_ is kept between runs.
    outcome_ = TDownloadOutcome();
    cancelled_ = false;
    reportDue_ = false;
    if (!settingsGiven_) settings_ = TDownloadSettings::Read();
    // Checked before the lock is taken, so a missing directory fails without creating a lock file.
    if (settings_.mainLogDir.isEmpty() || !DirectoryExists(settings_.mainLogDir))
        throw Error(QStringLiteral("Unable to create download log file - directory does not exist ") + settings_.mainLogDir);
    // One run at a time on a main logging directory: its log and the sites'
    // bookkeeping are written by one run only.
    const TRunLock lock(LockFilePath());
    log_ = std::make_unique<TDownloadLog>(LogFilePath());
    log_->SetListener([this](const QString& line) { emit logLine(line); });
    emit runStarted();
    LogMessage(QStringLiteral("Initiating Download"), QString(), 0);

    client_.ApplySettings(settings_.http);
    ConnectClient();
    LogMessage(QStringLiteral("Polling sites..."), QStringLiteral(" "), 0);
    // With no selected site nothing is dialed and no request is sent; the log is still closed and
    // runFinished emitted, so the window can close.
    if (SelectedSites().empty()) {
        DisconnectClient();
        log_.reset();
        emit runFinished();
        return outcome_;
    }

    Screen().BeginBusy(QStringLiteral("Connecting to server..."));
    LogMessage(QStringLiteral("Connecting to server..."), QStringLiteral(" "), 0);
    emit httpText(QString());
    std::exception_ptr failure;
    // Cleared before the dial-up wait, so that a Cancel during it holds:
    // then no request goes out.
    client_.SetCancel(false);
    // Counters start at zero for each run, so the outcome and the report count this run only.
    client_.ResetCounters();
    try {
        if (dialer_) dialer_->DialIfNeeded();
        // A Cancel during the dial-up wait becomes the same exception that a cancelled request
        // throws.
        if (cancelled_) throw FtpCancelledError();
        // Taken after dialing, so the dial-up wait is not part of the run time the report gives.
        runStart_ = Now();
        servers_.NewRun();
        servers_.LoadFile(WithSlash(settings_.mainLogDir) + QLatin1String(TServerList::kLocalFileName),
                          settings_.filePassword, sites_);
        CheckServerVersion();
        // From here on the report is due; a failure while loading the index or checking the
        // version leaves it unsent.
        reportDue_ = true;
        client_.RequestScripts();
        RunSites();
        LogMessage(QStringLiteral("Disconnecting from server..."), QStringLiteral(" "), 0);
    } catch (const FtpCancelledError&) {
        // The Cancel button's doing: the clean-up follows.
        if (!cancelled_) failure = std::current_exception();
    } catch (...) {
        // Any other exception, standard or not, is kept for the clean-up below.
        failure = std::current_exception();
    }
    // Thrown again here only to read its message into outcome_.error; the same pointer is thrown
    // once more at the end of Run.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            outcome_.error = QString::fromUtf8(e.what());
            if (log_) log_->Message(QStringLiteral("Error :  ") + outcome_.error);
        } catch (...) {
            outcome_.error = QStringLiteral("unknown error");
        }
    }
    outcome_.cancelled = cancelled_;
    // When the run ended early, selected sites without an outcome get one with the matching
    // reason; after a full pass every selected site is already listed and nothing is added.
    NoteSitesNotReached(cancelled_ ? QStringLiteral("not reached: the run was cancelled")
                                   : QStringLiteral("not reached: the run ended early"));
    outcome_.counters = client_.Counters();
    // After Cancel nothing more goes out, the report neither: the user
    // stopped the run, and the window closes at once.
    if (reportDue_ && settings_.sendReport && !cancelled_) SendReport();
    // A hang-up failure is kept only when there was no earlier failure, so the first cause is the
    // one thrown again.
    try {
        if (dialer_) dialer_->HangUpIfNeeded();
    } catch (const std::exception&) {
        if (!failure) failure = std::current_exception();
    }
    Screen().EndBusy();
    // The update offer follows only a run with no failure and no cancel; taking it sends more
    // requests through FetchUpdate.
    if (!failure && !cancelled_) OfferUpdate();
    DisconnectClient();
    log_.reset();
    emit runFinished();
    if (failure) std::rethrow_exception(failure);
    return outcome_;
}

void TDownloadRun::SendReport() {
    TReportValues values;
    values.recipient = settings_.reportRecipient;
    values.userName = settings_.userName;
    values.programVersion = VersionInfo(QStringLiteral("FileVersion"));
    values.runStart = runStart_;
    values.now = Now();
    values.dialsBeforeDownload = dialer_ && dialer_->DialsBeforeDownload();
    values.counters = client_.Counters();
    // Site numbers are indexes into sites_, all registered sites and not only the selected ones,
    // and only sites with a non-empty summary are listed.
    for (size_t i = 0; i < sites_.size(); ++i) {
        const QString summary = DownloadSummary(*sites_[i]);
        if (!summary.isEmpty()) values.sites.emplace_back(int(i), summary);
    }
    // Each site's stage is reset once its summary has been read and before the post, so the reset
    // holds even when the post fails.
    for (TRegSite* site : sites_) site->ResetDownloadStage();
    try {
        client_.PostForm(settings_.hosts.reportUrl, ReportBody(values));
    } catch (const std::exception&) {
        // The report is a courtesy: its failure changes nothing.
    }
}

}  // namespace faldmark
