// The statistics report's form body: every value URL-encoded, the counters
// and the sites' summaries in their places.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "download/downloadreport.h"
#include "platform/formats.h"

using namespace faldmark;

// The user name holds "&", "=" and blanks, so the checks show each value is URL-encoded before it
// is joined into the body.
TEST(DownloadReport, ValuesEncodedAndInPlace) {
    TReportValues v;
    v.recipient = QStringLiteral("reports@example.net");
    v.userName = QStringLiteral("Jo & Co=1");
    v.programVersion = QStringLiteral("1.0.0.0");
    v.runStart = ToDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    v.now = ToDateTime(QDate(2024, 3, 1), QTime(10, 0, 10));
    v.dialsBeforeDownload = true;
    v.counters.requests = 7;
    v.counters.retries = 2;
    v.counters.timeouts = 1;
    v.counters.failures = 3;
    v.counters.bytes = 1000;
    // Each summary is named after its number: indexes 0 and 2 give site0 and site2, and no site1.
    v.sites = {{0, QStringLiteral("Farm1,4,3,2")}, {2, QStringLiteral("Farm 3,1,0,0")}};
    const QByteArray body = ReportBody(v);
    // Each pair is name=value with no raw "&", "=" or blank in a value.
    QUrlQuery query(QString::fromLatin1(body));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), QStringLiteral("Jo & Co=1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("realname"), QUrl::FullyDecoded), QStringLiteral("Jo & Co=1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("*** QK ***"));
    // dialsBeforeDownload set to true shows up as the 1 after "N/A".
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ras"), QUrl::FullyDecoded), QStringLiteral("N/A,1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("httpstats"), QUrl::FullyDecoded), QStringLiteral("7,2,1,3"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("bytes")), QStringLiteral("1000"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("bytespersec")), QStringLiteral("101"));  // 1000 div 10 + 1
    EXPECT_EQ(query.queryItemValue(QStringLiteral("online"), QUrl::FullyDecoded), TimeToStr(v.now - v.runStart, Formats()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("site0"), QUrl::FullyDecoded), QStringLiteral("Farm1,4,3,2"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("site2"), QUrl::FullyDecoded), QStringLiteral("Farm 3,1,0,0"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("site1")));
    EXPECT_FALSE(body.contains(' '));
    // The fields come out in this fixed order; the two sites follow the counters.
    const QStringList names{"recipient", "subject", "realname", "user", "env_report", "qkver", "connect", "local", "online",
                            "ras", "httpstats", "bytes", "bytespersec", "site0", "site2"};
    QStringList got;
    for (const auto& item : query.queryItems()) got << item.first;
    EXPECT_EQ(got, names);
    // A run shorter than half a second counts as one second.
    v.now = v.runStart;
    // With no time elapsed the rate is 1000 div 1 + 1 = 1001.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(ReportBody(v))).queryItemValue(QStringLiteral("bytespersec")), QStringLiteral("1001"));
}
