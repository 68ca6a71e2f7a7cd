/*
 * Checks the remote-file record built from a server name and size. A log file whose name ends in
 * -year-month-day-hhmm gets its date and time from the name. A malformed or missing stamp leaves
 * it unread with time 0, and other files get the current time. Each name is turned into its server
 * form and read back unchanged.
 */
#include <gtest/gtest.h>

#include "download/remotefile.h"
#include "download/servername.h"

using namespace faldmark;

TEST(RemoteFile, LogFileStampFromItsName) {
    struct Case { const char* local; bool read; QDate date; QTime time; };
    // "2004-02-30" and "2530" fail on the day and the hour. "site.qkd" has no stamp at all, and
    // unlike other files it does not fall back to the current time.
    const Case cases[] = {
        {"site-2004-07-27-0930.qkd", true, QDate(2004, 7, 27), QTime(9, 30)},
        {"north-house-2010-1-2-2359.qkd", false, {}, {}},  // "house" is no year
        {"site-2004-02-30-0930.qkd", false, {}, {}},
        {"site-2004-07-27-2530.qkd", false, {}, {}},
        {"site.qkd", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        const TRemoteFile file(LocalToServerName(QString::fromLatin1(c.local)), 1234);
        EXPECT_EQ(file.name, QString::fromLatin1(c.local));
        EXPECT_EQ(file.size, 1234);
        EXPECT_EQ(file.stampRead, c.read);
        EXPECT_DOUBLE_EQ(file.dateTime, c.read ? ToDateTime(c.date, c.time) : 0.0);
    }
}

TEST(RemoteFile, OtherFilesGetTheCurrentTime) {
    const TDateTime before = Now();
    const TRemoteFile file(LocalToServerName(QStringLiteral("site12.ini")), 5);
    EXPECT_EQ(file.name, u"site12.ini");
    // The stamp counts as read, and the time must lie between the Now() calls taken before and
    // after construction.
    EXPECT_TRUE(file.stampRead);
    EXPECT_GE(file.dateTime, before);
    EXPECT_LE(file.dateTime, Now());
}
