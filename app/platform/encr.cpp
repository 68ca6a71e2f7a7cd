/*
 * Reads and writes protected files: RC2-CBC ciphertext followed by a 4-byte little-endian plain
 * length. The constructor derives the key once. Every read path (DecryptFile, DecryptToMemory,
 * DecryptBytes, DecryptFetched) sends its bytes through Decrypt, which checks the size and block
 * alignment, decrypts in place through DecryptBuffer, strips sound padding and truncates to the
 * stored length. DecryptFetched adds stricter padding and length checks on top. EncryptToProtected
 * builds the same layout in reverse, so its output reads back through Decrypt; without a key every
 * step leaves the bytes as they are and only the length trailer matters.
 */
#include "platform/encr.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

#include <nettle/cbc.h>
#include <nettle/md5.h>

namespace faldmark {

namespace {

// The RC2 block size of 8 bytes; every alignment check, the padding rules and the zero vectors use
// it.
constexpr size_t kBlock = ARCTWO_BLOCK_SIZE;
// The provider's error for data that is not whole blocks (NTE_BAD_LEN); its
// error for bad padding (NTE_BAD_DATA) is ignored, as the files rely on.
constexpr uint32_t kBadLen = 0x80090004u;
// The MD5 hash covers at most this many bytes of the password, so longer passwords give the same
// key as their first 101 bytes.
constexpr int kMaxPasswordChars = 101;

// Reads the trailing 32-bit little-endian plain length; the caller must make sure there are at
// least 4 bytes. Trailer bytes 0x0A 0x00 0x00 0x00 give 10.
uint32_t ReadLength(const QByteArray& data) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData() + data.size() - 4);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Without a password key_ is never set up; every use of it sits behind hasKey_.
TCrypt::TCrypt(const QByteArray& password) : hasKey_(!password.isEmpty()) {
    if (!hasKey_) return;
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, std::min<size_t>(password.size(), kMaxPasswordChars),
               reinterpret_cast<const uint8_t*>(password.constData()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&md5, sizeof digest, digest);
    uint8_t key[16] = {};
    std::memcpy(key, digest, 5);  // 40-bit key, then 11 bytes of zero salt
    // The zero salt bytes take part in the key expansion, so all 16 bytes are passed, with 40
    // effective bits.
    arctwo_set_key_ekb(&key_, sizeof key, key, 40);
}

namespace {

// Removes sound padding: 1 to 8 bytes, each holding their count.
int64_t WithoutPadding(const uint8_t* buffer, int64_t length, bool* sound) {
    *sound = false;
    if (length <= 0) return length;
    const uint8_t pad = buffer[length - 1];
    // A valid pad count runs from 1 to the block size and cannot exceed the data; any other last
    // byte counts as unsound and leaves the length unchanged.
    if (pad == 0 || pad > kBlock || pad > length) return length;
    for (int64_t i = length - pad; i < length; ++i)
        if (buffer[i] != pad) return length;
    *sound = true;
    // Example: 16 bytes ending in three 0x03 bytes give 13.
    return length - pad;
}

QString NotWholeBlocks(int64_t length) {
    return QStringLiteral("its %1 encrypted bytes are not whole %2-byte cipher blocks").arg(length).arg(kBlock);
}

}  // namespace

// Each call starts CBC again from a zero vector, so a buffer must be decrypted in a single call.
// Decryption works in place, and without a key nothing changes.
int64_t TCrypt::DecryptBuffer(uint8_t* buffer, bool final, int64_t length) {
    if (!hasKey_ || length <= 0) return length;
    if (length % kBlock != 0)
        throw ECryptError(QStringLiteral("Crypt error %1: the text is damaged or was not encrypted: ").arg(kBadLen) +
                              NotWholeBlocks(length),
                          kBadLen);
    uint8_t iv[kBlock] = {};
    cbc_decrypt(&key_, reinterpret_cast<nettle_cipher_func*>(arctwo_decrypt), kBlock, iv, static_cast<size_t>(length),
                buffer, buffer);
    // Decrypt passes final as false and strips the padding itself, so that it can learn whether
    // the padding was sound.
    if (!final) return length;
    bool sound;
    // Bad padding keeps the raw bytes: the stored length decides.
    return WithoutPadding(buffer, length, &sound);
}

// The trailer length is read and the size limits are checked before anything is decrypted in
// place; the local copy in data is what gets truncated and returned.
QByteArray TCrypt::Decrypt(QByteArray data, const QString& source, const char* emptyMessage, bool* paddingSound,
                           int64_t* unpadded) {
    if (data.size() < 4)
        throw ECryptError(QStringLiteral("%1 - %2 holds %3 bytes, too few for a protected file (its encrypted "
                                         "content followed by a 4-byte length)")
                              .arg(QLatin1String(emptyMessage), source)
                              .arg(data.size()));
    const uint32_t plainLength = ReadLength(data);
    const qint64 cipherLength = data.size() - 4;
    if (cipherLength > kMaxCipherBytes)
        throw ECryptError(QStringLiteral("Crypt error: the encrypted content of %1 is larger than %2 bytes")
                              .arg(source)
                              .arg(kMaxCipherBytes));
    // Without a key any length passes, since no block cipher runs.
    if (hasKey_ && cipherLength % kBlock != 0)
        throw ECryptError(QStringLiteral("Crypt error %1: %2 is damaged or is not a protected file: ")
                                  .arg(kBadLen)
                                  .arg(source) +
                              NotWholeBlocks(cipherLength),
                          kBadLen);
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    int64_t decrypted = DecryptBuffer(bytes, false, cipherLength);
    bool sound = false;
    // Example: 10 plain bytes were padded with six 0x06 bytes, so 20 stored bytes decrypt to 16
    // and then shrink to 10.
    if (hasKey_) decrypted = WithoutPadding(bytes, decrypted, &sound);
    if (paddingSound) *paddingSound = sound;
    if (unpadded) *unpadded = decrypted;
    // A stated length may be shorter than the decrypted bytes (unsound padding kept) but never
    // longer.
    if (plainLength > decrypted)
        throw ECryptError(QStringLiteral("Crypt error: %1 is damaged: it gives its content as %2 bytes long, but "
                                         "it decrypts to %3 bytes")
                              .arg(source)
                              .arg(plainLength)
                              .arg(decrypted));
    // Truncating to the stated length drops any padding that is left and the 4-byte trailer.
    data.truncate(static_cast<qsizetype>(plainLength));
    return data;
}

namespace {

QByteArray ReadWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ECryptError(QStringLiteral("Cannot open file %1: %2").arg(path, f.errorString()));
    // Refuse a huge file before reading it all in.
    if (f.size() > TCrypt::kMaxCipherBytes + 4)
        throw ECryptError(QStringLiteral("Crypt error: the encrypted content of %1 is larger than %2 bytes")
                              .arg(path)
                              .arg(TCrypt::kMaxCipherBytes));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ECryptError(QStringLiteral("Cannot read file %1: %2").arg(path, f.errorString()));
    return data;
}

void RemoveFile(const QString& path) {
    QFile f(path);
    if (!f.remove())
        throw ECryptError(QStringLiteral("Cannot delete file %1: %2").arg(path, f.errorString()));
}

// QSaveFile writes to a temporary file and commit renames it over path, so an existing file is
// replaced only after every byte was written.
void WriteWhole(const QString& path, const QByteArray& data) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw ECryptError(QStringLiteral("Cannot write file %1: %2").arg(path, out.errorString()));
}

}  // namespace

QString TCrypt::DecryptFile(const QString& source, const QString& dest, bool decryptName, bool deleteSource,
                            bool* paddingSound) {
    QByteArray plain = Decrypt(ReadWhole(source), source, "Crypt error: zero filesize", paddingSound);
    QString output = dest.isEmpty() ? source : dest;
    WriteWhole(output, plain);
    // When the output replaces the source, deleting the source would delete the result, so that
    // step is skipped.
    if (deleteSource && output != source) RemoveFile(source);
    // The name returned is the output path's Latin-1 bytes passed through DecryptString.
    if (decryptName) return QString::fromLatin1(DecryptString(output.toLatin1()));
    return output;
}

QByteArray TCrypt::DecryptBytes(const QByteArray& data, const QString& source) {
    return Decrypt(data, source, "Crypt error (mem): zero filesize", nullptr);
}

QByteArray TCrypt::DecryptFetched(const QByteArray& data, const QString& source) {
    // The stated length is read here because Decrypt returns only the truncated content; shorter
    // data makes Decrypt throw before the 0 is ever compared.
    const qint64 stated = data.size() >= 4 ? qint64(ReadLength(data)) : 0;
    bool sound = false;
    int64_t unpadded = 0;
    // Decrypt accepts a stated length shorter than the content and truncates to it. The checks
    // below reject that case: for example, a stated 9 against 10 unpadded bytes fails.
    QByteArray plain = Decrypt(data, source, "Crypt error: zero filesize", &sound, &unpadded);
    // Without a key there is no padding to check, so the bytes come back as Decrypt gives them.
    if (!hasKey_) return plain;
    if (!sound)
        throw ECryptError(QStringLiteral("Crypt error: %1 does not decrypt soundly (its padding is not sound): "
                                         "sealed under another key, damaged, or not a protected file")
                              .arg(source));
    // Sound padding leaves exactly the content: its stated length must match.
    if (stated != unpadded)
        throw ECryptError(QStringLiteral("Crypt error: %1 is damaged: it gives its content as %2 bytes long, but "
                                         "its padding says otherwise")
                              .arg(source)
                              .arg(stated));
    return plain;
}

QByteArray TCrypt::DecryptToMemory(const QString& source, bool deleteSource, bool* paddingSound) {
    QByteArray plain = Decrypt(ReadWhole(source), source, "Crypt error (mem): zero filesize", paddingSound);
    // The source is removed only after decryption succeeded, since Decrypt throws first.
    if (deleteSource) RemoveFile(source);
    return plain;
}

QByteArray TCrypt::DecryptString(const QByteArray& text) {
    QByteArray data = text;
    // The padding is stripped only when it is sound; a string has no length trailer.
    int64_t n = DecryptBuffer(reinterpret_cast<uint8_t*>(data.data()), true, data.size());
    data.truncate(static_cast<qsizetype>(n));
    return data;
}

QByteArray TCrypt::EncryptToProtected(const QByteArray& plain) {
    QByteArray data = plain;
    if (hasKey_) {
        // The pad count runs from 1 to 8: 10 bytes get six bytes of 6, and 16 bytes get a whole
        // extra block of eight 8s, so the content always ends in padding that WithoutPadding
        // accepts.
        const int pad = static_cast<int>(kBlock - plain.size() % kBlock);
        data.append(pad, static_cast<char>(pad));
        uint8_t iv[kBlock] = {};
        auto* p = reinterpret_cast<uint8_t*>(data.data());
        cbc_encrypt(&key_, reinterpret_cast<nettle_cipher_func*>(arctwo_encrypt), kBlock, iv,
                    static_cast<size_t>(data.size()), p, p);
    }
    // The trailer holds the unpadded length little-endian, as ReadLength reads it; without a key
    // the file is the plain bytes plus this trailer.
    const auto n = static_cast<uint32_t>(plain.size());
    const char length[4] = {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                            static_cast<char>((n >> 16) & 0xff), static_cast<char>(n >> 24)};
    data.append(length, 4);
    return data;
}

void TCrypt::EncryptFile(const QByteArray& plain, const QString& dest) { WriteWhole(dest, EncryptToProtected(plain)); }

}  // namespace faldmark
