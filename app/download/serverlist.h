// The server index as the download run keeps it: which server (host and
// folder) serves which site, and the default server.  The last good index
// is kept, encrypted as fetched, in the main logging directory's tovan.dat;
// a fresh one is fetched from the index servers at most once a run, when a
// site's access file cannot be had.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "download/serverindex.h"
#include "sites/regsite.h"

namespace faldmark {

class TFtpByHttp;
class TDownloadReporter;

// Where requests of a run go for one site.
struct TServerChoice {
    QString host;
    QString folder;  // ends in "/"
    int flags = 0;
    bool FolderHasListingPage() const { return (flags & ServerEntry::kListingPage) != 0; }
};

class TServerList {
public:
    static constexpr const char* kLocalFileName = "tovan.dat";
    static constexpr const char* kListingPageName = "tovandir.html";

    // Reads an encrypted server index file: true when it is a valid index;
    // then the server list and default server are replaced, every site's
    // ServerIndex is set to -1 and the index's site lines are applied (names
    // compared ignoring case).  A missing, undecryptable or invalid file
    // changes nothing and gives false.
    bool LoadFile(const QString& path, const QByteArray& password, const std::vector<TRegSite*>& sites);
    // The same from the file's bytes; a fetched index must decrypt soundly.
    bool Load(const QByteArray& stored, const QString& source, const QByteArray& password, bool fetched,
              const std::vector<TRegSite*>& sites);

    // Fetches the index from each index server in turn ("/tovan/" + the
    // server name of tovan.dat) until one gives a valid index, which then
    // replaces the local copy.  Only once a run (later calls give false);
    // when none is valid the local copy is read and false returned.  A
    // cancelled run stops trying.
    bool Refresh(TFtpByHttp& client, TDownloadReporter& reporter, const QStringList& indexServers,
                 const QString& localCopy, const QByteArray& password, const std::vector<TRegSite*>& sites);
    void NewRun() { refreshed_ = false; }

    // Server n, or the default one when n is not in the list; the main host
    // with folder "/" when neither names a server of three fields.
    TServerChoice Choose(int n, const QString& mainHost) const;

    int Count() const { return int(servers_.size()); }
    int DefaultServer() const { return defaultServer_; }
    const std::vector<ServerEntry>& Servers() const { return servers_; }

private:
    std::vector<ServerEntry> servers_;
    int defaultServer_ = -1;
    bool refreshed_ = false;
};

}  // namespace faldmark
