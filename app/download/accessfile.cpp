/*
 * Reads and builds the plain contents of a site's access file: an 8-byte header followed by
 * 76-byte user records. Each record is a 21-byte name, a 4-byte little-endian length and a 51-byte
 * block (21 + 4 + 51 = 76). ReadAccessFile walks the records for one user name, decrypts that
 * user's block with the user's password through TCrypt, and parses the comma text into flags and a
 * file key. MakeAccessFile writes the same layout, and AccessMessage turns a result code into its
 * log text.
 */
#include "download/accessfile.h"

#include <cstring>

#include "platform/commatext.h"
#include "platform/encr.h"

namespace faldmark {
namespace {

constexpr int kHeaderBytes = 8;
constexpr int kRecordBytes = 76;
constexpr int kNameBytes = 21;
constexpr int kBlockBytes = 51;
// With a plain size of 134 (header plus 126 bytes), the record at 8 is read (126 remain), the
// record at 84 is read (50 remain, padded with 26 zeros), and the loop stops at 160.
constexpr int kMinRemaining = 40;  // records are read while more than this remains

int32_t ReadInt32(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    // Bytes are assembled least-significant first, so 0x33 0x00 0x00 0x00 reads as 51.
    return int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

}  // namespace

QString AccessMessage(int result) {
    switch (result) {
    case kAccessGranted: return QString();
    case kAccessBadFormat: return QStringLiteral("Incorrect access format");
    case kAccessDecryptError: return QStringLiteral("Access string decryption error");
    case kAccessNoDetails: return QStringLiteral("No access details");
    case kAccessNoUser: return QStringLiteral("No user match");
    case kAccessNoPermission: return QStringLiteral("No access permissions");
    case kAccessFileRetrievalError: return QStringLiteral("Access File Retrieval Error");
    case kAccessFileDecryptError: return QStringLiteral("Access File Decryption Error");
    // Codes with no message of their own get a numbered text. Code 1, for instance, gives "Access
    // error 1".
    default: return QStringLiteral("Access error %1").arg(result);
    }
}

TAccessGrant ReadAccessFile(const QByteArray& plain, const QString& userName, const QByteArray& userPassword) {
    TAccessGrant grant;
    bool found = false;
    // A matching record does not end the loop, so a later record of the same name overwrites flags
    // and fileKey. An error in any matching record returns at once.
    for (qsizetype at = kHeaderBytes; plain.size() - at > kMinRemaining; at += kRecordBytes) {
        // A short last record reads as if zero-padded.
        QByteArray record = plain.mid(at, kRecordBytes);
        record.append(kRecordBytes - record.size(), '\0');
        const char* r = record.constData();
        // strnlen stops at 21 bytes, so a name that fills its whole field still ends inside the
        // record.
        const QString name = QString::fromLatin1(r, qsizetype(strnlen(r, kNameBytes)));
        if (name != userName) continue;
        found = true;
        const int32_t length = ReadInt32(r + kNameBytes);
        // A negative length, or one beyond the 51-byte block, cannot be decrypted and is reported
        // as a decryption error.
        if (length < 0 || length > kBlockBytes) return {kAccessDecryptError, 0, {}};
        QByteArray block(r + kNameBytes + 4, length);
        int64_t plainLength = 0;
        try {
            plainLength = TCrypt(userPassword).DecryptBuffer(reinterpret_cast<uint8_t*>(block.data()), true, length);
        } catch (const ECryptError&) {
            return {kAccessDecryptError, 0, {}};
        }
        // Only the plaintext length returned by DecryptBuffer is kept.
        block.truncate(qsizetype(plainLength));
        if (block.isEmpty()) return {kAccessNoDetails, 0, {}};
        const QStringList fields = SplitCommaText(QString::fromLatin1(block));
        // The first field must be exactly "STATUS". Missing flags read as 0, and a missing key
        // reads as empty.
        if (fields.isEmpty() || fields[0] != QLatin1String("STATUS")) return {kAccessBadFormat, 0, {}};
        grant.flags = fields.size() > 1 ? uint32_t(fields[1].toInt()) : 0;
        grant.fileKey = fields.size() > 2 ? fields[2] : QString();
    }
    if (!found) grant.result = kAccessNoUser;
    else grant.result = grant.flags == 0 ? kAccessNoPermission : kAccessGranted;
    return grant;
}

QByteArray MakeAccessFile(const std::vector<TAccessRecord>& records) {
    QByteArray file(kHeaderBytes, '\0');
    for (const TAccessRecord& rec : records) {
        QByteArray record(kRecordBytes, '\0');
        // At most 20 bytes are copied, so the 21-byte field keeps at least one zero for the
        // reader's strnlen.
        const QByteArray name = rec.userName.toLatin1().left(kNameBytes - 1);
        std::memcpy(record.data(), name.constData(), size_t(name.size()));
        // The cipher's blocks without the protected file's length.
        QByteArray block = TCrypt(rec.userPassword).EncryptToProtected(rec.accessText);
        block.chop(4);
        // A block longer than 51 bytes is cut to fit. The stored length then matches what was
        // kept.
        block.truncate(kBlockBytes);
        const auto n = uint32_t(block.size());
        // The length is written little-endian, matching ReadInt32.
        const char length[4] = {char(n & 0xff), char((n >> 8) & 0xff), char((n >> 16) & 0xff), char(n >> 24)};
        std::memcpy(record.data() + kNameBytes, length, 4);
        std::memcpy(record.data() + kNameBytes + 4, block.constData(), size_t(block.size()));
        file += record;
    }
    return file;
}

}  // namespace faldmark
