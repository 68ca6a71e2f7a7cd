/*
 * Reads, from the "Settings" section of the registry file, where the download run finds its
 * servers. Each value falls back to a built-in default when it is missing or blank. The
 * index-server list is parsed from comma text and capped at DownloadHosts::kMaxIndexServers.
 */
#include "download/downloadhosts.h"

#include "platform/commatext.h"
#include "platform/inireg.h"

namespace faldmark {

QString DefaultIndexServers() {
    return QStringLiteral("index1.example.net,index2.example.net,index3.example.net,index4.example.net,"
                          "index5.example.net");
}
QString DefaultMainHost() { return QStringLiteral("www.example.net"); }
QString DefaultReportUrl() { return QStringLiteral("http://www.example.net/qk_report.php"); }

DownloadHosts ReadDownloadHosts(const RegistryFile& registry) {
    const TIniReg reg(QStringLiteral("Settings"), registry, TIniReg::kReadOnly);
    auto read = [&reg](const char* name, const QString& fallback) {
        // Values are trimmed, so a value made only of blanks counts as missing.
        const QString value = reg.ReadString(QLatin1String(name), QString()).trimmed();
        return value.isEmpty() ? fallback : value;
    };
    DownloadHosts hosts;
    const QStringList servers = SplitCommaText(read("IndexServers", DefaultIndexServers()));
    for (const QString& server : servers) {
        // Empty entries are skipped and do not count toward the cap. For example, "a,,b" gives a
        // and b.
        if (server.trimmed().isEmpty()) continue;
        // Only the first five non-empty servers are kept; the rest are ignored.
        if (hosts.indexServers.size() == DownloadHosts::kMaxIndexServers) break;
        hosts.indexServers << server.trimmed();
    }
    hosts.mainHost = read("MainHost", DefaultMainHost());
    hosts.reportUrl = read("ReportURL", DefaultReportUrl());
    return hosts;
}

}  // namespace faldmark
