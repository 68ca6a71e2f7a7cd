#include "download/downloadhosts.h"

#include "platform/commatext.h"
#include "platform/inireg.h"

namespace faldmark {

DownloadHosts ReadDownloadHosts(const RegistryFile& registry) {
    const TIniReg reg(QStringLiteral("Settings"), registry, TIniReg::kReadOnly);
    auto read = [&reg](const char* name, const char* fallback) {
        const QString value = reg.ReadString(QLatin1String(name), QString()).trimmed();
        return value.isEmpty() ? QLatin1String(fallback) : value;
    };
    DownloadHosts hosts;
    const QStringList servers = SplitCommaText(read(
        "IndexServers", "index1.example.net,index2.example.net,index3.example.net,index4.example.net,index5.example.net"));
    for (const QString& server : servers) {
        if (server.trimmed().isEmpty()) continue;
        if (hosts.indexServers.size() == DownloadHosts::kMaxIndexServers) break;
        hosts.indexServers << server.trimmed();
    }
    hosts.mainHost = read("MainHost", "www.example.net");
    hosts.reportUrl = read("ReportURL", "http://www.example.net/qk_report.php");
    return hosts;
}

}  // namespace faldmark
