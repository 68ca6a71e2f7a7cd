/*
 * Builds the form-encoded body posted to the report script after a run: fixed fields, timings,
 * HTTP counters and bytes, throughput, and one siteN field per site summary. Add percent-encodes
 * each value and joins the pairs with '&'.
 */
#include "download/downloadreport.h"

#include <QUrl>
#include <cmath>

#include "platform/formats.h"

namespace faldmark {
namespace {

void Add(QByteArray& body, const char* name, const QString& value) {
    if (!body.isEmpty()) body += '&';
    body += name;
    body += '=';
    body += QUrl::toPercentEncoding(value);
}

}  // namespace

QByteArray ReportBody(const TReportValues& v) {
    QByteArray body;
    Add(body, "recipient", v.recipient);
    Add(body, "subject", QStringLiteral("*** QK ***"));
    Add(body, "realname", v.userName);
    Add(body, "user", v.userName);
    Add(body, "env_report", QStringLiteral("REMOTE_HOST,REMOTE_ADDR,REMOTE_USER,HTTP_USER_AGENT"));
    Add(body, "qkver", v.programVersion);
    const TFormatSettings& fs = Formats();
    Add(body, "connect", DateTimeToStr(v.runStart, fs));
    Add(body, "local", DateTimeToStr(v.now, fs));
    // If the clock shows no time passed, or moved backwards, the online time is zero.
    const TDateTime online = v.now > v.runStart ? v.now - v.runStart : 0;
    Add(body, "online", TimeToStr(online, fs));
    Add(body, "ras", QStringLiteral("N/A,%1").arg(v.dialsBeforeDownload ? 1 : 0));
    const HttpCounters& c = v.counters;
    Add(body, "httpstats", QStringLiteral("%1,%2,%3,%4").arg(c.requests).arg(c.retries).arg(c.timeouts).arg(c.failures));
    Add(body, "bytes", QString::number(c.bytes));
    // A run shorter than half a second counts as one second.
    const qint64 seconds = std::max<qint64>(1, std::llround(online * 86400.0));
    // The added 1 keeps the rate above zero. For example, 10000 bytes in 4 s gives 2501.
    Add(body, "bytespersec", QString::number(qint64(c.bytes) / seconds + 1));
    for (const auto& [index, summary] : v.sites) {
        // Each summary is named from its index, so index 2 becomes "site2".
        const QByteArray name = "site" + QByteArray::number(index);
        Add(body, name.constData(), summary);
    }
    return body;
}

}  // namespace faldmark
