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

class ECryptError : public Error {
public:
    using Error::Error;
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
    QString DecryptFile(const QString& source, const QString& dest, bool decryptName, bool deleteSource);
    QByteArray DecryptToMemory(const QString& source, bool deleteSource);
    QByteArray DecryptString(const QByteArray& text);
    // Decrypts length bytes in place; returns the plain length (the padding
    // removed when final is set and the padding is sound).  Throws with the
    // provider's error code when the length is not whole blocks.
    int64_t DecryptBuffer(uint8_t* buffer, bool final, int64_t length);

    // The inverse, for making protected files: the plain bytes padded and
    // encrypted, followed by their length.
    QByteArray EncryptToProtected(const QByteArray& plain);
    void EncryptFile(const QByteArray& plain, const QString& dest);

private:
    QByteArray Decrypt(QByteArray data, const char* emptyMessage);

    bool hasKey_;
    arctwo_ctx key_;
};

}  // namespace faldmark
