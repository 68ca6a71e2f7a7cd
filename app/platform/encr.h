// TCrypt: the file cipher of the protected files the maker ships (the
// start-up file and files fetched from the server).  RC2 with a key derived
// from the MD5 hash of a password, exactly as the Windows base cryptographic
// provider derives it: the first 5 hash bytes and 11 zero bytes of salt,
// 40 effective key bits, CBC with a zero initial vector, PKCS#5 padding.
//
// A protected file is the ciphertext followed by the plain length L as a
// 32-bit little-endian number.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include <nettle/arctwo.h>

#include "platform/error.h"

namespace faldmark {

// A protected file that cannot be decrypted.  The message says what is wrong
// with which file; a failure the cryptographic provider reports with an
// error code keeps that code, in the message and in Code().
class ECryptError : public Error {
public:
    explicit ECryptError(const QString& message, uint32_t code = 0) : Error(message), code_(code) {}
    // The provider's error code; 0 for the program's own checks.
    uint32_t Code() const { return code_; }

private:
    uint32_t code_;
};

class TCrypt {
public:
    // The largest ciphertext a protected file may hold.
    static constexpr qint64 kMaxCipherBytes = 2000000;

    // An empty password means no cipher: decryption leaves bytes unchanged.
    explicit TCrypt(const QByteArray& password);

    // Decrypts source into dest (into source itself when dest is empty) and
    // returns the output name; with decryptName the name comes back through
    // DecryptString.  The output is written to a temporary file and renamed
    // into place, so a failure never leaves a half-written file.
    // paddingSound, when given, tells whether the padding was sound.
    QString DecryptFile(const QString& source, const QString& dest, bool decryptName, bool deleteSource,
                        bool* paddingSound = nullptr);
    // paddingSound, when given, tells whether the content ended in sound
    // padding.  The files are padded when made, so unsound padding means
    // another password or a damaged end; like the provider, decryption goes
    // on regardless and the stored length decides.
    QByteArray DecryptToMemory(const QString& source, bool deleteSource, bool* paddingSound = nullptr);
    // The same for a protected file's bytes in memory; source names them.
    QByteArray DecryptBytes(const QByteArray& data, const QString& source);
    // The plain content of a protected file fetched from a server; source
    // names it in messages.  Unlike a file on disk it must decrypt soundly:
    // whole blocks, sound padding and a stored length equal to the content's.
    // A file sealed under another key, damaged in whole blocks, or an error
    // page served in its place fails here with ECryptError saying why.
    QByteArray DecryptFetched(const QByteArray& data, const QString& source);
    QByteArray DecryptString(const QByteArray& text);
    // Decrypts length bytes in place; returns the plain length (the padding
    // removed when final is set and the padding is sound).  Throws with the
    // provider's error code 2148073476 (NTE_BAD_LEN) when the length is not
    // whole blocks.
    int64_t DecryptBuffer(uint8_t* buffer, bool final, int64_t length);

    // The inverse, for making protected files: the plain bytes padded and
    // encrypted, followed by their length.
    QByteArray EncryptToProtected(const QByteArray& plain);
    void EncryptFile(const QByteArray& plain, const QString& dest);

private:
    // The plain content of a protected file's bytes; messages name source.
    // unpadded, when given, receives the decrypted length less sound padding.
    QByteArray Decrypt(QByteArray data, const QString& source, const char* emptyMessage, bool* paddingSound,
                       int64_t* unpadded = nullptr);

    bool hasKey_;
    arctwo_ctx key_;
};

}  // namespace faldmark
