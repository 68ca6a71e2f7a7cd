#include "download/serverlist.h"

#include <QFile>

#include "download/ftpbyhttp.h"
#include "download/servername.h"
#include "download/sitedownload.h"
#include "platform/atomicfile.h"
#include "platform/commatext.h"
#include "platform/encr.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/textfile.h"

namespace faldmark {

bool TServerList::LoadFile(const QString& path, const QByteArray& password, const std::vector<TRegSite*>& sites) {
    if (!FileExists(path)) return false;
    std::optional<ServerIndex> index;
    try {
        TextFile text;
        text.Parse(TCrypt(password).DecryptToMemory(path, false));
        index = ParseServerIndex(text.lines);
    } catch (const Error&) {
        return false;
    }
    if (!index) return false;
    servers_ = std::move(index->servers);
    defaultServer_ = index->defaultServer;
    for (TRegSite* site : sites) site->ServerIndex = -1;
    for (const auto& [server, name] : index->sites) {
        const QString wanted = Capitalise(name);
        for (TRegSite* site : sites)
            if (site->DisplayName() == wanted) site->ServerIndex = server;
    }
    return true;
}

bool TServerList::Refresh(TFtpByHttp& client, TDownloadReporter& reporter, const QStringList& indexServers,
                          const QString& localCopy, const QByteArray& password, const std::vector<TRegSite*>& sites) {
    if (refreshed_) return false;
    refreshed_ = true;
    for (int i = 0; i < indexServers.size() && !reporter.RunCancelled(); ++i) {
        reporter.LogMessage(QString(), QStringLiteral("Retrieving server index: %1").arg(i), 1);
        client.SetHost(indexServers[i]);
        client.ChangeDir(QStringLiteral("/tovan/"));
        client.SetListingPage(QString());
        const QString fetched = TempFileName();
        try {
            client.Get(LocalToServerName(QLatin1String(kLocalFileName)), fetched);
            reporter.LogMessage(QString(), QStringLiteral("Retrieved server index: %1").arg(i), 1);
            if (LoadFile(fetched, password, sites)) {
                CopyFileAtomically(fetched, localCopy);
                QFile::remove(fetched);
                return true;
            }
        } catch (const FtpCancelledError&) {
            QFile::remove(fetched);
            break;
        } catch (const Error&) {
            // This index server failed: the next one is tried.
        }
        QFile::remove(fetched);
    }
    LoadFile(localCopy, password, sites);
    return false;
}

TServerChoice TServerList::Choose(int n, const QString& mainHost) const {
    if (n < 0 || n >= Count()) n = defaultServer_;
    if (n >= 0 && n < Count() && servers_[size_t(n)].fields.size() >= 3) {
        const ServerEntry& entry = servers_[size_t(n)];
        return {entry.fields[0], WithSlash(entry.fields[1]), entry.flags};
    }
    return {mainHost, QStringLiteral("/"), 0};
}

}  // namespace faldmark
