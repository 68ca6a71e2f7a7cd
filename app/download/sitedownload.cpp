#include "download/sitedownload.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "download/ftpbyhttp.h"
#include "download/remotefile.h"
#include "download/servername.h"
#include "platform/atomicfile.h"
#include "platform/commatext.h"
#include "platform/encr.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

// The extension of a listed name from its last ".", "." included.
QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool HasExtension(const TListItem& item, const QString& localExtension) {
    return item.kind == TListItem::File &&
           ExtensionOf(item.name).compare(LocalToServerName(localExtension), Qt::CaseInsensitive) == 0;
}

// The version a site file version's local name carries ("site12.ini" is 12),
// -1 when it does not read.
int SiteFileVersion(const QString& localName) {
    QString base = localName.mid(4);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot >= 0) base.truncate(dot);
    bool ok = false;
    const int v = base.toInt(&ok);
    return ok ? v : -1;
}

// The largest file the server stores: a protected file's ciphertext and its
// length.
constexpr qint64 kMaxStoredBytes = TCrypt::kMaxCipherBytes + 4;

// A temporary file a killed writer left: "name.tmp-" and six characters.
bool IsAbandonedTemporary(const QString& name) {
    const qsizetype at = name.lastIndexOf(QLatin1String(".tmp-"));
    return at > 0 && name.size() - at == 11;
}

// A writer that is alive has just written its temporary file.
constexpr int kAbandonedAfterSeconds = 60;

// The server's name, shown beside the local one when they differ.
QString WithServerName(const QString& name) {
    const QString server = LocalToServerName(name);
    return server == name ? PrintableName(name) : PrintableName(name) + QStringLiteral(" (") + server + u')';
}

}  // namespace

TSiteDownload::TSiteDownload(TRegSite& site, const TSiteDownloadContext& context) : site_(site), context_(context) {}

QString TSiteDownload::ServerFolderURL() const {
    return context_.serverFolder + LocalToServerName(site_.Name) + u'/';
}

QString TSiteDownload::DataFolderURL() const {
    return ServerFolderURL() + LocalToServerName(QStringLiteral("data")) + u'/';
}

QString TSiteDownload::Now() const { return DateTimeToStr(faldmark::Now(), Formats()); }

void TSiteDownload::Fail(const QString& problem) { problem_ = problem; }

void TSiteDownload::FileFailed(const QString& name, const QString& reason, const QString& verb) {
    ++failedFiles_;
    const QString line = verb + QStringLiteral(" : ") + WithServerName(name) + QStringLiteral(" - ") + reason;
    context_.reporter->LogLine(Now() + QStringLiteral("   ") + line);
    // The first failure is the one that tells what went wrong.
    if (problem_.isEmpty()) problem_ = line;
}

void TSiteDownload::Step(const QString& what, const std::function<void()>& step) {
    try {
        step();
    } catch (const FtpCancelledError&) {
        throw;
    } catch (const Error& e) {
        finished_ = false;
        const QString line = QStringLiteral("Error :  ") + Capitalise(site_.Name) + QStringLiteral(" - ") + what +
                             QStringLiteral(": ") + e.Message();
        context_.reporter->LogMessage(line, QStringLiteral(" "), 0);
        if (problem_.isEmpty()) problem_ = line;
    }
}

void TSiteDownload::RemoveAbandonedTemporaries() {
    const QStringList folders = {site_.Folder,
                                 FindFileIgnoringCase(site_.Folder, QStringLiteral("csvdata")),
                                 FindFileIgnoringCase(site_.Folder, QStringLiteral("batches")),
                                 FindFileIgnoringCase(site_.Folder, QStringLiteral("qkcdata")),
                                 FindFileIgnoringCase(site_.Folder, QStringLiteral("mdldata"))};
    const QDateTime before = QDateTime::currentDateTime().addSecs(-kAbandonedAfterSeconds);
    for (const QString& folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries)
            if (IsAbandonedTemporary(entry.fileName()) && !entry.isSymLink() && entry.lastModified() < before)
                QFile::remove(entry.filePath());
    }
}

bool TSiteDownload::DownloadSite() {
    TDownloadReporter& out = *context_.reporter;
    const QString name = Capitalise(site_.Name);
    site_.DownloadStage = kStageChecking;
    site_.FilesFetched = 0;
    site_.LogFilesFetched = 0;
    finished_ = false;
    templatesFetched_ = false;
    failedFiles_ = 0;
    problem_.clear();
    // Only this run writes the site's downloaded files now (the run's lock):
    // what a killed writer left is removed.
    RemoveAbandonedTemporaries();
    out.LogMessage(QString(), QStringLiteral("Verifying user access..."), 1);

    const int r = CheckAccess();
    if (r != kAccessGranted) {
        Fail(QStringLiteral("Error :  ") + name + QStringLiteral(" - ") + AccessMessage(r));
        out.LogMessage(problem_, QStringLiteral(" "), 0);
        return r != kAccessFileRetrievalError;
    }
    site_.DownloadStage = kStageNoRead;
    if (!(site_.AccessFlags & TAccessGrant::kReadData)) {
        Fail(QStringLiteral("Error :  ") + name + QStringLiteral(" - no read permission "));
        out.LogMessage(QString(), problem_, 1);
        return true;
    }
    site_.DownloadStage = kStageListing;
    out.LogMessage(QString(), QStringLiteral("User access verified"), 1);
    try {
        context_.client->ChangeDir(DataFolderURL());
        context_.client->List();
    } catch (const FtpCancelledError&) {
        throw;
    } catch (const Error& e) {
        Fail(QStringLiteral("Error :  Site ") + name + QStringLiteral(" - no data directory"));
        out.LogMessage(problem_, QStringLiteral(" "), 0);
        const auto* http = dynamic_cast<const HttpError*>(&e);
        if (http) problem_ += QStringLiteral(" (") + http->Reason() + u')';
        return true;
    }
    site_.DownloadStage = kStageUpdating;
    finished_ = true;

    out.LogMessage(name + QStringLiteral(" : Checking for new data..."), QStringLiteral(" "), 0);
    Step(QStringLiteral("new data"), [this] { FetchNewLogs(); });
    out.LogMessage(QString(), QStringLiteral("Updating site files..."), 1);
    Step(QStringLiteral("site files"), [this] { UpdateSiteFiles(); });
    out.LogMessage(QString(), QStringLiteral("Updating additional data sources..."), 1);
    for (const char* folder : {"csv", "bch", "qkc"}) {
        const QString extension = QLatin1String(folder);
        const QString local = extension == u"csv" ? QStringLiteral("csvdata") : extension == u"bch" ? QStringLiteral("batches")
                                                                                               : QStringLiteral("qkcdata");
        Step(local, [&] { UpdateDataFolder(WithSlash(FindFileIgnoringCase(site_.Folder, local)), extension); });
    }
    out.LogMessage(QString(), QStringLiteral(" "), -1);
    return true;
}

int TSiteDownload::CheckAccess() {
    QByteArray plain;
    try {
        // Kept in memory: nothing of a download is written outside the site
        // folder and the main logging directory.
        const QByteArray& fetched =
            context_.client->Fetch(ServerFolderURL() + LocalToServerName(QStringLiteral("acc.dat")), kMaxStoredBytes);
        try {
            plain = TCrypt(context_.filePassword).DecryptFetched(fetched, QStringLiteral("acc.dat"));
        } catch (const Error&) {
            return kAccessFileDecryptError;
        }
    } catch (const Error&) {
        // A cancel here counts as any other failure to fetch it.
        return kAccessFileRetrievalError;
    }
    site_.AccessFlags = 0;
    site_.FileKey.clear();
    const TAccessGrant grant = ReadAccessFile(plain, context_.userName, context_.userPassword.toLatin1());
    site_.AccessFlags = grant.flags;
    site_.FileKey = grant.fileKey;
    return grant.result;
}

namespace {

// The log files' bookkeeping in rounds: the files fetched in a round reach
// the disk together (one file-system sync) and only then are LastQKDDownload
// and the failed files stored, together (one registry write) - rather than
// two disk syncs and a registry write for every file.  A run killed within a
// round fetches that round's files again; nothing recorded is ever missing.
class TLogRounds {
public:
    static constexpr int kRoundMs = 250;
    TLogRounds(TIniReg& reg, QString folder) : reg_(reg), folder_(std::move(folder)) { clock_.start(); }
    ~TLogRounds() {
        try {
            End();
        } catch (const std::exception&) {
            // An error already on its way out wins; the round is fetched again.
        }
    }
    void SetFailed(const QStringList& failed) { failed_ = JoinCommaText(failed); }
    void SetLast(TDateTime last) { last_ = last; }
    // After a file: ends the round when its time is up.
    void Next() {
        if (clock_.elapsed() >= kRoundMs) End();
    }
    void End() {
        clock_.restart();
        if (!failed_ && !last_) return;
        SyncFileSystem(folder_);
        RegistryBatch batch(reg_.File());
        if (failed_) reg_.WriteString(QLatin1String(TSiteDownload::kFailedLogsValue), *failed_);
        if (last_) reg_.WriteDateTime(QStringLiteral("LastQKDDownload"), *last_);
        batch.Commit();
        failed_.reset();
        last_.reset();
    }

private:
    TIniReg& reg_;
    QString folder_;
    std::optional<QString> failed_;
    std::optional<TDateTime> last_;
    QElapsedTimer clock_;
};

}  // namespace

void TSiteDownload::FetchNewLogs() {
    site_.LastQKDDownload = site_.Reg.ReadDateTime(QStringLiteral("LastQKDDownload"), 0);
    QStringList failed = SplitCommaText(site_.Reg.ReadString(QLatin1String(kFailedLogsValue), QString()));
    std::vector<TRemoteFile> logs;
    for (const TListItem& item : context_.client->Items().Items())
        if (HasExtension(item, QStringLiteral(".qkd"))) logs.emplace_back(item.name, item.size);
    std::stable_sort(logs.begin(), logs.end(),
                     [](const TRemoteFile& a, const TRemoteFile& b) { return a.dateTime < b.dateTime; });

    // Files that failed in earlier runs first (those still listed), then the
    // new ones, each oldest first.
    std::vector<const TRemoteFile*> wanted;
    QStringList stillListed;
    for (const TRemoteFile& f : logs)
        if (f.dateTime <= site_.LastQKDDownload && failed.contains(f.name, Qt::CaseInsensitive)) {
            wanted.push_back(&f);
            stillListed << f.name;
        }
    for (const TRemoteFile& f : logs)
        if (f.dateTime > site_.LastQKDDownload) wanted.push_back(&f);
    // A failed file the server no longer lists cannot be fetched.
    if (stillListed.size() != failed.size()) {
        failed = stillListed;
        site_.Reg.WriteString(QLatin1String(kFailedLogsValue), JoinCommaText(failed));
    }
    if (wanted.empty()) return;
    context_.reporter->LogMessage(Capitalise(site_.Name) + QStringLiteral(" : Retrieving new data..."),
                                  QStringLiteral(" "), 0);
    const int n = int(wanted.size());
    int k = 0;
    TLogRounds rounds(site_.Reg, site_.Folder);
    deferSync_ = true;
    struct Restore {
        TSiteDownload& steps;
        ~Restore() {
            steps.deferSync_ = false;
            steps.prefetch_.clear();
        }
    } restore{*this};
    for (const TRemoteFile* file : wanted) {
        ++k;
        context_.reporter->LogMessage(QString(), QStringLiteral("Data file %1 of %2").arg(k).arg(n), -1);
        Screen().SetProgress(k * 100 / n);
        // The next file is asked for while this one is decrypted and written.
        prefetch_ = k < n && IsPlainFileName(wanted[size_t(k)]->name)
                        ? DataFolderURL() + LocalToServerName(wanted[size_t(k)]->name)
                        : QString();
        const bool fetched = FetchFile(DataFolderURL(), file->name, site_.FileKey.toLatin1(), site_.Folder + file->name);
        qsizetype known = -1;
        for (qsizetype i = 0; i < failed.size() && known < 0; ++i)
            if (failed[i].compare(file->name, Qt::CaseInsensitive) == 0) known = i;
        if (fetched && known >= 0) {
            failed.removeAt(known);
            rounds.SetFailed(failed);
        } else if (!fetched && known < 0) {
            // Stored with (never after) a LastQKDDownload that passes it, so
            // that the next run fetches it again whatever happens to this one.
            failed << file->name;
            rounds.SetFailed(failed);
        }
        if (fetched && file->dateTime > site_.LastQKDDownload) {
            site_.LastQKDDownload = file->dateTime;
            rounds.SetLast(file->dateTime);
        }
        rounds.Next();
    }
    rounds.End();
}

bool TSiteDownload::UpdateSiteFiles() {
    TDownloadReporter& out = *context_.reporter;
    const auto& items = context_.client->Items().Items();
    int version = -1;
    QString versionFile;
    for (const TListItem& item : items) {
        if (item.kind != TListItem::File) continue;
        const QString local = ServerToLocalName(item.name);
        if (!local.startsWith(QStringLiteral("site"), Qt::CaseInsensitive)) continue;
        const int v = SiteFileVersion(local);
        if (v > version) {
            version = v;
            versionFile = local;
        }
    }
    if (version < 0 || version == site_.SiteVersion) return false;

    // Everything is fetched and checked before anything is written: the new
    // version counts only when site.ini and every .ste file arrived.
    out.LogMessage(QString(), QStringLiteral("Site files (1)"), -1);
    const QByteArray key = site_.FileKey.toLatin1();
    const std::optional<QByteArray> siteIni = FetchPlain(DataFolderURL(), versionFile, key);
    if (!siteIni) return false;
    std::vector<std::pair<QString, QByteArray>> siteFiles;
    bool allArrived = true;
    for (const TListItem& item : items) {
        if (!HasExtension(item, QStringLiteral(".ste"))) continue;
        const QString local = ServerToLocalName(item.name);
        out.LogMessage(QString(), QStringLiteral("Site files (2)"), -1);
        std::optional<QByteArray> plain = FetchPlain(DataFolderURL(), local, key);
        if (plain) siteFiles.emplace_back(local, std::move(*plain));
        else allArrived = false;
    }
    if (!allArrived) return false;

    // The .ste files first, site.ini (which carries the version) last: a run
    // killed in between leaves the old version recorded, and the next run
    // fetches the whole set again.
    for (const auto& [local, plain] : siteFiles) {
        if (!Store(local, plain, site_.Folder + local)) return false;
        site_.SiteFilesPresent = true;
    }
    // The user's settings of the site go back to their defaults.
    const QString userIni = FindFileIgnoringCase(site_.Folder, QStringLiteral("qkuser.ini"));
    if (FileExists(userIni) && !QFile::remove(userIni)) {
        FileFailed(QStringLiteral("qkuser.ini"), QStringLiteral("cannot be removed"), QStringLiteral("Failed"));
        return false;
    }
    if (!Store(versionFile, *siteIni, site_.Folder + QStringLiteral("site.ini"))) return false;
    site_.SiteVersion = version;

    out.LogMessage(QString(), QStringLiteral("Site files (3)"), -1);
    templatesFetched_ = FetchFile(context_.serverFolder, QStringLiteral("qkt.dat"), context_.filePassword,
                                  context_.sharedTemplatesPath);
    return true;
}

void TSiteDownload::UpdateDataFolder(const QString& folder, const QString& extension) {
    EnsureFolder(folder);
    const QString section = QStringLiteral("Remote ") + extension.toUpper() + QStringLiteral(" Files");
    TIniFile books(FindFileIgnoringCase(site_.Folder, QStringLiteral("qkfiles.dat")));
    const QStringList known = books.ReadSection(section);
    QStringList seen;
    const QString wanted = u'.' + extension.toLower();
    for (const TListItem& item : context_.client->Items().Items()) {
        if (item.kind != TListItem::File) continue;
        const QString local = ServerToLocalName(item.name);
        if (!local.contains(wanted)) continue;
        if (!TIniFile::IsKeyName(local)) {
            FileFailed(local, QStringLiteral("the name cannot be kept in qkfiles.dat"), QStringLiteral("Skipped"));
            continue;
        }
        seen << local;
        const int stamp = int(item.modified);
        if (books.ValueExists(section, local) && books.ReadInteger(section, local, -1) == stamp) continue;
        if (FetchFile(DataFolderURL(), local, site_.FileKey.toLatin1(), folder + local))
            books.WriteInteger(section, local, stamp);
    }
    // A file gone from the server is forgotten; the local copy stays.
    for (const QString& name : known)
        if (!seen.contains(name, Qt::CaseInsensitive)) books.DeleteKey(section, name);
}

std::optional<QByteArray> TSiteDownload::FetchPlain(const QString& remoteFolder, const QString& name,
                                                    const QByteArray& key) {
    TDownloadReporter& out = *context_.reporter;
    if (!IsPlainFileName(name)) {
        FileFailed(name, QStringLiteral("not a plain file name"), QStringLiteral("Skipped"));
        return std::nullopt;
    }
    out.LogLine(Now() + QStringLiteral("   Downloading : ") + name);
    try {
        const QByteArray& fetched = context_.client->Fetch(remoteFolder + LocalToServerName(name), kMaxStoredBytes);
        if (!prefetch_.isEmpty()) context_.client->Prefetch(prefetch_, kMaxStoredBytes);
        return TCrypt(key).DecryptFetched(fetched, WithServerName(name));
    } catch (const FtpCancelledError&) {
        FileFailed(name, QStringLiteral("cancelled"));
        throw;
    } catch (const HttpError& e) {
        FileFailed(name, e.Reason());
    } catch (const Error& e) {
        FileFailed(name, e.Message());
    }
    return std::nullopt;
}

bool TSiteDownload::Store(const QString& name, const QByteArray& plain, const QString& localPath) {
    try {
        WriteRule rule = WriteRule::FromServer();
        rule.sync = !deferSync_;
        WriteFileAtomically(localPath, plain, rule);
    } catch (const Error& e) {
        FileFailed(name, e.Message());
        return false;
    }
    ++site_.FilesFetched;
    if (localPath.toLower().contains(QStringLiteral(".qkd"))) ++site_.LogFilesFetched;
    context_.reporter->LogLine(Now() + QStringLiteral("   Downloaded : ") + name);
    return true;
}

bool TSiteDownload::FetchFile(const QString& remoteFolder, const QString& name, const QByteArray& key,
                              const QString& localPath) {
    const std::optional<QByteArray> plain = FetchPlain(remoteFolder, name, key);
    return plain && Store(name, *plain, localPath);
}

QString DownloadSummary(const TRegSite& site) {
    if (site.DownloadStage <= 0) return QString();
    return JoinCommaText({site.Name, QString::number(site.DownloadStage), QString::number(site.FilesFetched),
                          QString::number(site.LogFilesFetched)});
}

}  // namespace faldmark
