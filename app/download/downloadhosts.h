// Where the download run finds the maker's servers: settings under
// "Settings", read when a run starts.  The built-in defaults are hosts under
// the reserved example.net domain until the maker's hosts are known.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/registryfile.h"

namespace faldmark {

struct DownloadHosts {
    static constexpr int kMaxIndexServers = 5;
    QStringList indexServers;  // "host[:port]", tried in order for the server index
    QString mainHost;          // used when no server index names a server
    QString reportUrl;         // the address of the report script
};

// IndexServers (comma text, the first five count), MainHost and ReportURL;
// a missing or empty value gives its default.
DownloadHosts ReadDownloadHosts(const RegistryFile& registry = RegistryFile());
// The built-in values, as comma text, host and address.
QString DefaultIndexServers();
QString DefaultMainHost();
QString DefaultReportUrl();

}  // namespace faldmark
