// The access file's user records read for the stored user: every result
// with its message, and a user with two records.
#include <gtest/gtest.h>

#include "download/accessfile.h"
#include "platform/encr.h"

using namespace faldmark;

namespace {

// A record whose access block is given raw: length field and bytes.
QByteArray RawRecord(const char* user, int32_t length, const QByteArray& block) {
    QByteArray r(76, '\0');
    memcpy(r.data(), user, strlen(user));
    const auto n = uint32_t(length);
    const char len[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
    memcpy(r.data() + 21, len, 4);
    memcpy(r.data() + 25, block.constData(), size_t(std::min<qsizetype>(block.size(), 51)));
    return r;
}

TEST(AccessFile, ResultsAndMessages) {
    struct Case {
        const char* what;
        std::vector<TAccessRecord> records;
        int result;
        uint32_t flags;
        const char* key;
        const char* message;
    };
    const QByteArray pw = "wabeskint";
    const std::vector<Case> cases = {
        {"granted", {{"DemoUser", pw, "STATUS,2,filekey"}}, kAccessGranted, 2, "filekey", ""},
        {"other users first", {{"Other", "x", "STATUS,6,k1"}, {"DemoUser", pw, "STATUS,3,k2"}}, kAccessGranted, 3, "k2", ""},
        {"no such user", {{"Other", pw, "STATUS,2,k"}}, kAccessNoUser, 0, "", "No user match"},
        {"user name compared exactly", {{"demouser", pw, "STATUS,2,k"}}, kAccessNoUser, 0, "", "No user match"},
        {"flags 0", {{"DemoUser", pw, "STATUS,0,k"}}, kAccessNoPermission, 0, "k", "No access permissions"},
        {"not STATUS", {{"DemoUser", pw, "GRANTED,2,k"}}, kAccessBadFormat, 0, "", "Incorrect access format"},
        {"empty access text", {{"DemoUser", pw, ""}}, kAccessNoDetails, 0, "", "No access details"},
        // Another password decrypts to noise, never to STATUS.
        {"wrong password", {{"DemoUser", "other", "STATUS,2,k"}}, kAccessBadFormat, 0, "", "Incorrect access format"},
        // Two records of one user: the later one counts.
        {"two records, later wins", {{"DemoUser", pw, "STATUS,2,old"}, {"DemoUser", pw, "STATUS,0,new"}},
         kAccessNoPermission, 0, "new", "No access permissions"},
        {"two records, later grants", {{"DemoUser", pw, "STATUS,0,old"}, {"DemoUser", pw, "STATUS,2,new"}},
         kAccessGranted, 2, "new", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TAccessGrant g = ReadAccessFile(MakeAccessFile(c.records), QStringLiteral("DemoUser"), pw);
        EXPECT_EQ(g.result, c.result);
        EXPECT_EQ(g.flags, c.flags);
        if (g.result == kAccessGranted || g.result == kAccessNoPermission) {
            EXPECT_EQ(g.fileKey, QLatin1String(c.key));
        }
        EXPECT_EQ(AccessMessage(c.result), QLatin1String(c.message));
    }
    EXPECT_EQ(AccessMessage(kAccessFileRetrievalError), QStringLiteral("Access File Retrieval Error"));
    EXPECT_EQ(AccessMessage(kAccessFileDecryptError), QStringLiteral("Access File Decryption Error"));
}

TEST(AccessFile, DamagedBlocksAndShortFiles) {
    const QByteArray header(8, '\0');
    // A block length that is not whole cipher blocks, or out of range.
    EXPECT_EQ(ReadAccessFile(header + RawRecord("DemoUser", 13, QByteArray(51, 'x')), "DemoUser", "pw").result,
              kAccessDecryptError);
    EXPECT_EQ(ReadAccessFile(header + RawRecord("DemoUser", 60, QByteArray(51, 'x')), "DemoUser", "pw").result,
              kAccessDecryptError);
    EXPECT_EQ(ReadAccessFile(header + RawRecord("DemoUser", -8, QByteArray(51, 'x')), "DemoUser", "pw").result,
              kAccessDecryptError);
    EXPECT_EQ(ReadAccessFile(header + RawRecord("DemoUser", 0, {}), "DemoUser", "pw").result, kAccessNoDetails);
    // 40 bytes or fewer after the last record are no record.
    QByteArray granted = MakeAccessFile({{"DemoUser", "pw", "STATUS,2,k"}});
    EXPECT_EQ(ReadAccessFile(granted.left(8 + 40), "DemoUser", "pw").result, kAccessNoUser);
    // A last record cut short but longer than 40 bytes is still read (its
    // 16-byte block is whole).
    EXPECT_EQ(ReadAccessFile(granted.left(8 + 41), "DemoUser", "pw").result, kAccessGranted);
    EXPECT_EQ(ReadAccessFile(QByteArray(), "DemoUser", "pw").result, kAccessNoUser);
}

}  // namespace
