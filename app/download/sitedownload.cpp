#include "download/sitedownload.h"

#include <QFile>
#include <algorithm>

#include "download/ftpbyhttp.h"
#include "download/remotefile.h"
#include "download/servername.h"
#include "platform/commatext.h"
#include "platform/encr.h"
#include "platform/files.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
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

// Removes a temporary file when the scope ends, whatever ends it.
class TTempFile {
public:
    TTempFile() : path_(TempFileName()) {}
    ~TTempFile() { QFile::remove(path_); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const QString& Path() const { return path_; }

private:
    QString path_;
};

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

bool TSiteDownload::DownloadSite() {
    TDownloadReporter& out = *context_.reporter;
    const QString name = Capitalise(site_.Name);
    site_.DownloadStage = kStageChecking;
    site_.FilesFetched = 0;
    site_.LogFilesFetched = 0;
    finished_ = false;
    templatesFetched_ = false;
    problem_.clear();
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
    } catch (const Error&) {
        Fail(QStringLiteral("Error :  Site ") + name + QStringLiteral(" - no data directory"));
        out.LogMessage(problem_, QStringLiteral(" "), 0);
        return true;
    }
    site_.DownloadStage = kStageUpdating;

    out.LogMessage(name + QStringLiteral(" : Checking for new data..."), QStringLiteral(" "), 0);
    FetchNewLogs();
    out.LogMessage(QString(), QStringLiteral("Updating site files..."), 1);
    UpdateSiteFiles();
    out.LogMessage(QString(), QStringLiteral("Updating additional data sources..."), 1);
    UpdateDataFolder(site_.Folder + QStringLiteral("csvdata/"), QStringLiteral("csv"));
    UpdateDataFolder(site_.Folder + QStringLiteral("batches/"), QStringLiteral("bch"));
    UpdateDataFolder(site_.Folder + QStringLiteral("qkcdata/"), QStringLiteral("qkc"));
    out.LogMessage(QString(), QStringLiteral(" "), -1);
    // Files that failed are fetched by the next run; the site is done.
    finished_ = true;
    return true;
}

int TSiteDownload::CheckAccess() {
    TTempFile fetched;
    try {
        context_.client->Get(ServerFolderURL() + LocalToServerName(QStringLiteral("acc.dat")), fetched.Path());
    } catch (const Error&) {
        // A cancel here counts as any other failure to fetch it.
        return kAccessFileRetrievalError;
    }
    QByteArray plain;
    try {
        plain = TCrypt(context_.filePassword).DecryptToMemory(fetched.Path(), false);
    } catch (const Error&) {
        return kAccessFileDecryptError;
    }
    site_.AccessFlags = 0;
    site_.FileKey.clear();
    const TAccessGrant grant = ReadAccessFile(plain, context_.userName, context_.userPassword.toLatin1());
    site_.AccessFlags = grant.flags;
    site_.FileKey = grant.fileKey;
    return grant.result;
}

void TSiteDownload::FetchNewLogs() {
    site_.LastQKDDownload = site_.Reg.ReadDateTime(QStringLiteral("LastQKDDownload"), 0);
    std::vector<TRemoteFile> logs;
    for (const TListItem& item : context_.client->Items().Items())
        if (HasExtension(item, QStringLiteral(".qkd"))) logs.emplace_back(item.name, item.size);
    std::stable_sort(logs.begin(), logs.end(),
                     [](const TRemoteFile& a, const TRemoteFile& b) { return a.dateTime < b.dateTime; });
    const auto first = std::find_if(logs.begin(), logs.end(),
                                    [this](const TRemoteFile& f) { return f.dateTime > site_.LastQKDDownload; });
    if (first == logs.end()) return;
    context_.reporter->LogMessage(Capitalise(site_.Name) + QStringLiteral(" : Retrieving new data..."),
                                  QStringLiteral(" "), 0);
    const int n = int(logs.end() - first);
    int k = 0;
    for (auto it = first; it != logs.end(); ++it) {
        ++k;
        context_.reporter->LogMessage(QString(), QStringLiteral("Data file %1 of %2").arg(k).arg(n), -1);
        Screen().SetProgress(k * 100 / n);
        if (!FetchFile(DataFolderURL(), it->name, site_.FileKey.toLatin1(), site_.Folder + it->name)) {
            if (problem_.isEmpty()) problem_ = QStringLiteral("Failed : ") + it->name;
            continue;
        }
        site_.LastQKDDownload = it->dateTime;
        site_.Reg.WriteDateTime(QStringLiteral("LastQKDDownload"), it->dateTime);
    }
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

    out.LogMessage(QString(), QStringLiteral("Site files (1)"), -1);
    const QByteArray key = site_.FileKey.toLatin1();
    if (!FetchFile(DataFolderURL(), versionFile, key, FindFileIgnoringCase(site_.Folder, QStringLiteral("site.ini")))) {
        if (problem_.isEmpty()) problem_ = QStringLiteral("Failed : ") + versionFile;
        return false;
    }
    site_.SiteVersion = version;
    // The user's settings of the site go back to their defaults.
    const QString userIni = FindFileIgnoringCase(site_.Folder, QStringLiteral("qkuser.ini"));
    if (FileExists(userIni)) QFile::remove(userIni);

    for (const TListItem& item : items) {
        if (!HasExtension(item, QStringLiteral(".ste"))) continue;
        const QString local = ServerToLocalName(item.name);
        out.LogMessage(QString(), QStringLiteral("Site files (2)"), -1);
        if (FetchFile(DataFolderURL(), local, key, FindFileIgnoringCase(site_.Folder, local)))
            site_.SiteFilesPresent = true;
        else if (problem_.isEmpty())
            problem_ = QStringLiteral("Failed : ") + local;
    }
    out.LogMessage(QString(), QStringLiteral("Site files (3)"), -1);
    templatesFetched_ = FetchFile(context_.serverFolder, QStringLiteral("qkt.dat"), context_.filePassword,
                                  context_.sharedTemplatesPath);
    return true;
}

void TSiteDownload::UpdateDataFolder(const QString& folder, const QString& extension) {
    EnsureFolder(folder);
    const QString section = QStringLiteral("Remote ") + extension.toUpper() + QStringLiteral(" Files");
    TIniFile books(FindFileIgnoringCase(site_.Folder, QStringLiteral("qkfiles.dat")), WriteRule::SiteFile());
    const QStringList known = books.ReadSection(section);
    QStringList seen;
    const QString wanted = u'.' + extension.toLower();
    for (const TListItem& item : context_.client->Items().Items()) {
        if (item.kind != TListItem::File) continue;
        const QString local = ServerToLocalName(item.name);
        if (!local.contains(wanted)) continue;
        seen << local;
        const int stamp = int(item.modified);
        if (books.ValueExists(section, local) && books.ReadInteger(section, local, -1) == stamp) continue;
        if (FetchFile(DataFolderURL(), local, site_.FileKey.toLatin1(), folder + local))
            books.WriteInteger(section, local, stamp);
        else if (problem_.isEmpty())
            problem_ = QStringLiteral("Failed : ") + local;
    }
    // A file gone from the server is forgotten; the local copy stays.
    for (const QString& name : known)
        if (!seen.contains(name, Qt::CaseInsensitive)) books.DeleteKey(section, name);
}

bool TSiteDownload::FetchFile(const QString& remoteFolder, const QString& name, const QByteArray& key,
                              const QString& localPath) {
    TDownloadReporter& out = *context_.reporter;
    if (!IsPlainFileName(name)) {
        out.LogLine(Now() + QStringLiteral("   Skipped (not a plain file name) : ") + PrintableName(name));
        return false;
    }
    out.LogLine(Now() + QStringLiteral("   Downloading : ") + name);
    // Fetched into memory (no scratch file to write and sync), decrypted
    // into a temporary file beside the target, renamed over it when whole.
    QByteArray fetched;
    bool got = true;
    try {
        fetched = context_.client->Fetch(remoteFolder + LocalToServerName(name));
    } catch (const FtpCancelledError&) {
        out.LogLine(Now() + QStringLiteral("   Failed : ") + name);
        throw;
    } catch (const Error&) {
        got = false;
    }
    if (!got) {
        out.LogLine(Now() + QStringLiteral("   Failed : ") + name);
        return false;
    }
    try {
        TCrypt(key).DecryptBytesToFile(fetched, remoteFolder + LocalToServerName(name), localPath);
    } catch (const Error&) {
        out.LogLine(Now() + QStringLiteral("   Failed : ") + name);
        throw;
    }
    ++site_.FilesFetched;
    if (localPath.toLower().contains(QStringLiteral(".qkd"))) ++site_.LogFilesFetched;
    out.LogLine(Now() + QStringLiteral("   Downloaded : ") + name);
    return true;
}

QString DownloadSummary(const TRegSite& site) {
    if (site.DownloadStage <= 0) return QString();
    return JoinCommaText({site.Name, QString::number(site.DownloadStage), QString::number(site.FilesFetched),
                          QString::number(site.LogFilesFetched)});
}

}  // namespace faldmark
