// One site's part of a download run: prove the user's access with the
// site's access file, fetch the log files newer than the last one fetched
// (oldest first, LastQKDDownload growing with each), fetch the site files
// when the server holds another site version, and mirror the site's CSV,
// batch and model folders.  Every file on the server is encrypted and named
// by the server name mapping (servername.h).
//
// A fetched file replaces the local one only when it arrived whole and
// decrypted soundly; it is written through a temporary file beside its
// target and renamed over it, as a new file in its folder (a link in its
// place is replaced, never followed; a name differing only in case is the
// one replaced).  Names from a listing are used only when they are plain
// file names.  One file that fails (no answer, too large, not decryptable,
// not writable) is logged with its reason and the steps go on with the next;
// a log file that failed is remembered and fetched again by the next run,
// a data file keeps its old bookkeeping, and the site files count only when
// site.ini and every .ste file arrived.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "download/accessfile.h"
#include "sites/regsite.h"

namespace faldmark {

class TFtpByHttp;

// Where a site's steps report: the download window or faldmark-cli.
class TDownloadReporter {
public:
    virtual ~TDownloadReporter() = default;
    // siteText and statusText are shown when not null; mode 0 logs
    // siteText, 1 logs statusText, -1 nothing.
    virtual void LogMessage(const QString& siteText, const QString& statusText, int mode) = 0;
    // A line written to the download log as given.
    virtual void LogLine(const QString& line) = 0;
    virtual bool RunCancelled() const = 0;
};

struct TSiteDownloadContext {
    TFtpByHttp* client = nullptr;
    TDownloadReporter* reporter = nullptr;
    QString serverFolder;  // the run's server folder, ending in "/"
    QString userName;
    QString userPassword;     // a secret
    QByteArray filePassword;  // of the access files and the shared templates
    QString sharedTemplatesPath;  // where the shared templates file goes
};

class TSiteDownload {
public:
    // Download stages of a site.
    static constexpr int kStageChecking = 1;  // access being checked
    static constexpr int kStageNoRead = 2;    // access without read permission
    static constexpr int kStageListing = 3;   // read permission, data folder not listed
    static constexpr int kStageUpdating = 4;  // data folder listed, files being updated

    TSiteDownload(TRegSite& site, const TSiteDownloadContext& context);

    // The site's registry value of the log files that failed and are to be
    // fetched again (comma text of local names).
    static constexpr const char* kFailedLogsValue = "FailedLogFiles";

    // All steps; false only when the access file could not be fetched
    // (result 11), for the run to refresh its server index and try again.
    // Only a cancelled transfer throws (FtpCancelledError).
    bool DownloadSite();
    int CheckAccess();
    void FetchNewLogs();
    // True when the site files (and the shared templates) were fetched.
    bool UpdateSiteFiles();
    void UpdateDataFolder(const QString& folder, const QString& extension);
    // Fetches remoteFolder + the server name of name, decrypted with key
    // (an empty key: stored as is) into localPath.  False when it did not
    // arrive whole and sound or could not be written (logged as failed with
    // the reason); the local file then stays as it was.
    bool FetchFile(const QString& remoteFolder, const QString& name, const QByteArray& key,
                   const QString& localPath);

    QString ServerFolderURL() const;
    QString DataFolderURL() const;

    // Every step ran to its end (stage 4); files that failed are fetched
    // again by the next run.
    bool Finished() const { return finished_; }
    // Files that did not arrive (or were skipped) in this download.
    int FailedFiles() const { return failedFiles_; }
    // Why the site did not finish, as logged, or the first file that failed
    // and why.
    const QString& Problem() const { return problem_; }
    bool SharedTemplatesFetched() const { return templatesFetched_; }

private:
    void Fail(const QString& problem);
    QString Now() const;
    // One step of the site; an error in it is logged and the next step follows.
    void Step(const QString& what, const std::function<void()>& step);
    // The plain content of a listed file, or nothing when it did not arrive
    // whole and sound (then logged as failed).
    std::optional<QByteArray> FetchPlain(const QString& remoteFolder, const QString& name, const QByteArray& key);
    // Writes a fetched file; false (logged as failed) when it cannot be written.
    bool Store(const QString& name, const QByteArray& plain, const QString& localPath);
    void FileFailed(const QString& name, const QString& reason, const QString& verb = QStringLiteral("Failed"));
    void RemoveAbandonedTemporaries();

    TRegSite& site_;
    TSiteDownloadContext context_;
    bool finished_ = false;
    bool templatesFetched_ = false;
    int failedFiles_ = 0;
    bool deferSync_ = false;  // the log files' rounds sync the disk once
    QString prefetch_;        // the file asked for ahead of the one fetched
    QString problem_;
};

// Empty when the site's stage is 0 or less, else the comma text of its
// name, stage, files fetched and log files fetched.
QString DownloadSummary(const TRegSite& site);

}  // namespace faldmark
