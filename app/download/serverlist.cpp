/*
 * Keeps the server index for a download run. LoadFile and Load decrypt and parse an index, replace
 * the server list and reassign each site's ServerIndex. Refresh tries the index servers in turn,
 * once per run, and falls back to the local copy. Choose turns a server number into a host and
 * folder. NewRun must come before Refresh can fetch again.
 */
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
    QFile file(path);
    // A file larger than the largest ciphertext plus its four length bytes is refused before it is
    // read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > TCrypt::kMaxCipherBytes + 4) return false;
    return Load(file.readAll(), path, password, false, sites);
}

bool TServerList::Load(const QByteArray& stored, const QString& source, const QByteArray& password, bool fetched,
                       const std::vector<TRegSite*>& sites) {
    std::optional<ServerIndex> index;
    try {
        TextFile text;
        TCrypt crypt(password);
        // Any Error from decrypting or parsing returns false before any member or site is touched.
        text.Parse(fetched ? crypt.DecryptFetched(stored, source) : crypt.DecryptBytes(stored, source));
        index = ParseServerIndex(text.lines);
    } catch (const Error&) {
        return false;
    }
    if (!index) return false;
    servers_ = std::move(index->servers);
    defaultServer_ = index->defaultServer;
    // Every site is reset first, so a site the new index does not name keeps -1; when two site
    // lines name one site, the later one wins.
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
    // The flag is set before any attempt, so a run whose fetches all fail does not try again until
    // NewRun.
    refreshed_ = true;
    // The next index server is the retry: a stalled list costs one read
    // time-out per server, each logged as it happens.
    const int retries = client.Retries();
    // Restored after the loop, also when a cancel breaks out of it.
    client.SetRetries(0);
    bool loaded = false;
    for (int i = 0; i < indexServers.size() && !reporter.RunCancelled() && !loaded; ++i) {
        reporter.LogMessage(QString(), QStringLiteral("Retrieving server index: %1").arg(i), 1);
        client.SetHost(indexServers[i]);
        client.ChangeDir(QStringLiteral("/tovan/"));
        client.SetListingPage(QString());
        try {
            // Kept in memory until it proves valid.
            const QByteArray fetched =
                client.Fetch(LocalToServerName(QLatin1String(kLocalFileName)), TCrypt::kMaxCipherBytes + 4);
            reporter.LogMessage(QString(), QStringLiteral("Retrieved server index: %1").arg(i), 1);
            if (Load(fetched, QLatin1String(kLocalFileName), password, true, sites)) {
                // The bytes, still encrypted, replace the local copy only after Load accepted
                // them.
                WriteFileAtomically(localCopy, fetched, WriteRule::FromServer());
                loaded = true;
            }
        } catch (const FtpCancelledError&) {
            break;
        } catch (const HttpError& e) {
            reporter.LogMessage(QString(), QStringLiteral("Server index %1: %2").arg(i).arg(e.Reason()), 1);
        } catch (const Error& e) {
            reporter.LogMessage(QString(), QStringLiteral("Server index %1: %2").arg(i).arg(e.Message()), 1);
        }
    }
    client.SetRetries(retries);
    if (!loaded) LoadFile(localCopy, password, sites);
    return loaded;
}

TServerChoice TServerList::Choose(int n, const QString& mainHost) const {
    // With three servers and default 1, n = 5 picks server 1; with no default (-1), the main host
    // and "/" are used.
    if (n < 0 || n >= Count()) n = defaultServer_;
    if (n >= 0 && n < Count() && servers_[size_t(n)].fields.size() >= 3) {
        const ServerEntry& entry = servers_[size_t(n)];
        return {entry.fields[0], WithSlash(entry.fields[1]), entry.flags};
    }
    return {mainHost, QStringLiteral("/"), 0};
}

}  // namespace faldmark
