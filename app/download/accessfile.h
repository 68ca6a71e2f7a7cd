// The access file of a site on the server: after decryption with the
// server's file password, an 8-byte header and 76-byte user records (user
// name, 21 bytes zero-padded; the length L of the access block, 32-bit
// little-endian; 51 bytes whose first L are the access text encrypted with
// the user's password).  The access text is comma text "STATUS", flags
// (bit 2: the site's data may be read) and the key of the site's files.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace faldmark {

enum AccessResult : int {
    kAccessGranted = 0,
    kAccessBadFormat = 2,
    kAccessDecryptError = 3,
    kAccessNoDetails = 4,
    kAccessNoUser = 5,
    kAccessNoPermission = 6,
    kAccessFileRetrievalError = 11,
    kAccessFileDecryptError = 12,
};

// The message logged for a result ("No user match", ...); empty for 0.
QString AccessMessage(int result);

struct TAccessGrant {
    int result = kAccessNoUser;
    uint32_t flags = 0;
    QString fileKey;  // a secret: the password of the site's files
    static constexpr uint32_t kReadData = 2;
};

// Reads the decrypted access file for that user (exact name); a later
// record of the same user replaces an earlier one.
TAccessGrant ReadAccessFile(const QByteArray& plain, const QString& userName, const QByteArray& userPassword);

// Making access files (the demo server and the tests).
struct TAccessRecord {
    QString userName;
    QByteArray userPassword;
    QByteArray accessText;  // "STATUS,2,key"
};
// The plain content of an access file holding these records; encrypt it
// with the server's file password to store it.
QByteArray MakeAccessFile(const std::vector<TAccessRecord>& records);

}  // namespace faldmark
