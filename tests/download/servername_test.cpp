/*
 * Checks the two-way mapping between local file names and the names the download servers store. It
 * covers known pairs, lower-casing of local names, names with any character outside the mapped
 * alphabet returned whole, and dots kept as dots.
 */
#include <gtest/gtest.h>

#include "download/servername.h"

using namespace faldmark;

TEST(ServerName, MapsKnownNames) {
    struct Case { const char* local; const char* server; };
    const Case cases[] = {
        {"tovan.dat", "~7at6.wt~"},
        {"data", "wt~t"},
        {"acc.dat", "tvv.wt~"},
        {".qkd", ".93w"},
        {"abcdefghijklmnopqrstuvwxyz0123456789-_~+.", "tuvwxyz0123456789-_~+abcdefghijklmnopqrs."},
    };
    // Each pair is checked both ways, so ServerToLocalName undoes LocalToServerName on these
    // names.
    for (const Case& c : cases) {
        EXPECT_EQ(LocalToServerName(QString::fromLatin1(c.local)), QString::fromLatin1(c.server)) << c.local;
        EXPECT_EQ(ServerToLocalName(QString::fromLatin1(c.server)), QString::fromLatin1(c.local)) << c.server;
    }
}

TEST(ServerName, LowerCasesOnTheWayOut) {
    EXPECT_EQ(LocalToServerName(QStringLiteral("TOVAN.DAT")), QStringLiteral("~7at6.wt~"));
}

TEST(ServerName, NameOutsideTheAlphabetIsUnchanged) {
    // Not lower-cased either: the whole name is returned as given.
    EXPECT_EQ(LocalToServerName(QStringLiteral("My File.TXT")), QStringLiteral("My File.TXT"));
    EXPECT_EQ(ServerToLocalName(QStringLiteral("a/b")), QStringLiteral("a/b"));
    EXPECT_EQ(LocalToServerName(QString()), QString());
}

// All 41 × 41 two-character names must round trip. None but ".." itself may map to "..", a name a
// server path would read as the parent folder.
TEST(ServerName, DotsStayDotsAndEveryNameRoundTrips) {
    EXPECT_EQ(LocalToServerName(QStringLiteral(".")), QStringLiteral("."));
    EXPECT_EQ(LocalToServerName(QStringLiteral("..")), QStringLiteral(".."));
    const QString local = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-_~+.");
    for (QChar a : local) {
        for (QChar b : local) {
            const QString name = QString(a) + b;
            const QString server = LocalToServerName(name);
            EXPECT_EQ(ServerToLocalName(server), name);
            if (name != QStringLiteral("..")) {
                EXPECT_NE(server, QStringLiteral(".."));
            }
        }
    }
}
