// One site's part of a download run: prove the user's access with the
// site's access file, fetch the log files newer than the last one fetched
// (oldest first, LastQKDDownload growing with each), fetch the site files
// when the server holds another site version, and mirror the site's CSV,
// batch and model folders.  Every file on the server is encrypted and named
// by the server name mapping (servername.h).
//
// A fetched file is written through a temporary file beside its target and
// renamed over it only when whole, so a cancelled or killed run leaves no
// half-written log file or site.ini.  Names from a listing are used only
// when they are plain file names.
#pragma once

#include <QByteArray>
#include <QString>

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

    // All steps; false only when the access file could not be fetched
    // (result 11), for the run to refresh its server index and try again.
    // A cancelled transfer of a file, and a fetched file that does not
    // decrypt, throw.
    bool DownloadSite();
    int CheckAccess();
    void FetchNewLogs();
    // True when the site files (and the shared templates) were fetched.
    bool UpdateSiteFiles();
    void UpdateDataFolder(const QString& folder, const QString& extension);
    // Fetches remoteFolder + the server name of name, decrypted with key
    // (an empty key: stored as is) into localPath.  False when the server
    // does not give it (logged as failed).
    bool FetchFile(const QString& remoteFolder, const QString& name, const QByteArray& key,
                   const QString& localPath);

    QString ServerFolderURL() const;
    QString DataFolderURL() const;

    // Every step ran to its end (stage 4); files that failed are fetched
    // again by the next run.
    bool Finished() const { return finished_; }
    // Why the site did not finish, as logged, or the first file that failed.
    const QString& Problem() const { return problem_; }
    bool SharedTemplatesFetched() const { return templatesFetched_; }

private:
    void Fail(const QString& problem);
    QString Now() const;

    TRegSite& site_;
    TSiteDownloadContext context_;
    bool finished_ = false;
    bool templatesFetched_ = false;
    QString problem_;
};

// Empty when the site's stage is 0 or less, else the comma text of its
// name, stage, files fetched and log files fetched.
QString DownloadSummary(const TRegSite& site);

}  // namespace faldmark
