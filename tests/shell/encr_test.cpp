/*
 * Checks TCrypt's password-protected files: the content is encrypted with RC2 (nettle's arctwo) in
 * CBC mode and followed by a 4-byte length of the plain content. The first test rebuilds the key
 * schedule and one encryption directly with nettle and compares it with a fixed answer. The others
 * go through EncryptFile, EncryptToProtected, DecryptFile, DecryptToMemory and DecryptString. They
 * check round trips, in-place decryption, and that decrypting into another file removes the
 * source. They also check the padding report, and that damaged or oversized input throws
 * ECryptError with a worded message while leaving the files as they were.
 */
#include "platform/encr.h"

#include <gtest/gtest.h>

#include <QFile>

#include <nettle/arctwo.h>
#include <nettle/cbc.h>
#include <nettle/md2.h>

#include "tempdir.h"

using namespace faldmark;

namespace {

// Each value is cut to a char, so the expected file bytes can be written as plain numbers.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// A failed open is recorded as a test failure, and the read then yields an empty array.
QByteArray ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace

// The provider's key schedule, checked against a known answer that uses an
// MD2 hash instead of MD5: first 5 hash bytes, 11 zero bytes, 40 bits, CBC.
TEST(Crypt, KeyDerivationMatchesTheBaseProvider) {
    // Each i is cut to uint8_t, so the 2000 bytes count 0 to 255 over and over.
    uint8_t data[2000];
    for (int i = 0; i < 2000; ++i) data[i] = static_cast<uint8_t>(i);
    md2_ctx md2;
    md2_init(&md2);
    md2_update(&md2, sizeof data, data);
    uint8_t digest[MD2_DIGEST_SIZE];
    md2_digest(&md2, sizeof digest, digest);
    uint8_t key[16] = {};
    // Only the first 5 digest bytes form the key and the other 11 stay zero; the ekb argument of
    // 40 then limits the effective key to 40 bits.
    std::memcpy(key, digest, 5);
    arctwo_ctx ctx;
    arctwo_set_key_ekb(&ctx, 16, key, 40);
    // Thirteen bytes, 0 to 12, padded to two 8-byte blocks with three bytes of value 3, the
    // padding form that the sound-padding test looks for.
    uint8_t block[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 3, 3};
    uint8_t iv[8] = {};
    // The cast adapts arctwo_encrypt to nettle's generic cipher function type; the block is
    // encrypted in place with 8-byte blocks and an IV of zeros.
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(arctwo_encrypt), 8, iv, 16, block, block);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(block), 16).toHex(' '), "c0 9a e4 2f 0a 47 67 11 fb 18 87 ce 0c 75 07 b1");
}

TEST(Crypt, DecryptsAKnownProtectedFile) {
    TempDir dir;
    // Twenty bytes: 16 encrypted bytes, which are two cipher blocks, followed by the 4-byte tail.
    QByteArray file = Bytes({0xf2, 0x3d, 0xf8, 0xb5, 0x88, 0x60, 0x52, 0x16, 0xc8, 0x05, 0xc7, 0x8b, 0xb6, 0xbb, 0x09,
                             0x36, 0x0c, 0x00, 0x00, 0x00});
    std::string path = dir.Write("status.dat", file.toStdString());
    TCrypt crypt("tobnaqelfrum");
    EXPECT_EQ(crypt.DecryptToMemory(QString::fromStdString(path), false), "STATUS,2,key");
    // The encrypter beside it gives the very same bytes.
    EXPECT_EQ(crypt.EncryptToProtected("STATUS,2,key"), file);
}

TEST(Crypt, RoundTripsIntoFilesAndConsumesTheSource) {
    TempDir dir;
    TCrypt crypt("pazutkenoc38f");
    // Sizes around the 8-byte block edge: empty, one byte, one short of a block, a whole block,
    // one over, and a large buffer.
    for (int size : {0, 1, 7, 8, 9, 1000}) {
        QByteArray plain(size, '\0');
        // i * 7 cut to char gives varied bytes, so content in the wrong place or order would show.
        for (int i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 7);
        QString src = QString::fromStdString(dir.file("in.dat"));
        QString dst = QString::fromStdString(dir.file("out.bin"));
        crypt.EncryptFile(plain, src);
        // With a destination given, DecryptFile returns that destination, and the encrypted source
        // no longer exists afterwards.
        EXPECT_EQ(crypt.DecryptFile(src, dst, false, true), dst);
        EXPECT_EQ(ReadFile(dst.toStdString()), plain) << size;
        EXPECT_FALSE(QFile::exists(src));
    }
}

TEST(Crypt, InPlaceDecryptionKeepsTheFile) {
    TempDir dir;
    TCrypt crypt("pw");
    QString path = QString::fromStdString(dir.file("x.dat"));
    crypt.EncryptFile("hello", path);
    // An empty destination decrypts in place: the source path is returned and the file now holds
    // the plain text.
    EXPECT_EQ(crypt.DecryptFile(path, QString(), false, true), path);
    EXPECT_EQ(ReadFile(path.toStdString()), "hello");
}

TEST(Crypt, EmptyPasswordCopiesUpToTheStoredLength) {
    TempDir dir;
    // Eight content bytes and a stored length of 5; with an empty password the content is copied
    // undecrypted and cut to 5 bytes, "abcde".
    std::string path = dir.Write("plain.dat", std::string("abcdefgh") + std::string("\x05\x00\x00\x00", 4));
    TCrypt none("");
    EXPECT_EQ(none.DecryptToMemory(QString::fromStdString(path), false), "abcde");
}

// Every failure says in words what is wrong with which file; the provider's
// error code for a length that is not whole blocks stays the code.
TEST(Crypt, RefusesDamagedFilesWithoutWritingAnything) {
    // Three damaged contents: 3 bytes are fewer than the 4-byte length alone needs; 10 bytes
    // before the length are not whole 8-byte blocks and carry code 0x80090004, printed in decimal
    // as 2148073476; one valid block claims 255 bytes but decrypts to 5.
    TempDir dir;
    TCrypt crypt("pw");
    const std::string in = dir.file("bad.dat");
    struct Case {
        std::string content;
        std::string message;
        uint32_t code;
    } cases[] = {
        {"abc",
         "Crypt error: zero filesize - " + in +
             " holds 3 bytes, too few for a protected file (its encrypted content followed by a 4-byte length)",
         0},
        {std::string("abcdefghij") + std::string("\x02\x00\x00\x00", 4),
         "Crypt error 2148073476: " + in +
             " is damaged or is not a protected file: its 10 encrypted bytes are not whole 8-byte cipher blocks",
         0x80090004u},
        {crypt.EncryptToProtected("short").left(8).toStdString() + std::string("\xff\x00\x00\x00", 4),
         "Crypt error: " + in + " is damaged: it gives its content as 255 bytes long, but it decrypts to 5 bytes", 0},
    };
    for (const Case& c : cases) {
        dir.Write("bad.dat", c.content);
        QString out = QString::fromStdString(dir.file("out.dat"));
        try {
            crypt.DecryptFile(QString::fromStdString(in), out, false, true);
            // Reaching this line means nothing was thrown; ADD_FAILURE records that and lets the
            // file checks below still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ECryptError& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.Code(), c.code) << c.message;
        }
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(in)));  // left in place to retry
    }
    std::string tiny = dir.Write("tiny.dat", "abc");
    EXPECT_THROW(
        {
            try {
                // The in-memory reader throws the same error type with "(mem)" in its prefix; the
                // handler checks only the start of the message and rethrows so EXPECT_THROW still
                // sees the exception.
                crypt.DecryptToMemory(QString::fromStdString(tiny), false);
            } catch (const ECryptError& e) {
                EXPECT_TRUE(QString(e.what()).startsWith("Crypt error (mem): zero filesize - " + QString::fromStdString(tiny)))
                    << e.what();
                throw;
            }
        },
        ECryptError);
    try {
        // A text is checked like a file body, so 3 bytes are not whole blocks and give the same
        // code as a damaged file.
        crypt.DecryptString("abc");
        ADD_FAILURE() << "no error for a text of 3 bytes";
    } catch (const ECryptError& e) {
        EXPECT_EQ(e.Code(), 0x80090004u);
        EXPECT_STREQ(e.what(), "Crypt error 2148073476: the text is damaged or was not encrypted: its 3 encrypted "
                               "bytes are not whole 8-byte cipher blocks");
    }
}

// The files are padded when made: content decrypted with another password
// almost never ends in sound padding, which tells a wrong password.
TEST(Crypt, TellsWhetherTheContentEndedInSoundPadding) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("p.dat"));
    TCrypt("right").EncryptFile("the plain content of a file", path);
    bool sound = false;
    // The optional pointer receives whether the decrypted content ended in sound padding.
    EXPECT_EQ(TCrypt("right").DecryptToMemory(path, false, &sound), "the plain content of a file");
    EXPECT_TRUE(sound);
    // A wrong password still yields bytes; only the padding report, now false, shows the mistake.
    TCrypt("wrong").DecryptToMemory(path, false, &sound);
    EXPECT_FALSE(sound);
}

TEST(Crypt, RefusesOversizedContent) {
    TempDir dir;
    // The cipher text is kMaxCipherBytes + 8 bytes, whole blocks but one block over the limit,
    // followed by a zero length, so the size is the only reason for the refusal.
    std::string big = dir.Write("big.dat", std::string(TCrypt::kMaxCipherBytes + 8, 'x') + std::string(4, '\0'));
    TCrypt crypt("pw");
    EXPECT_THROW(crypt.DecryptToMemory(QString::fromStdString(big), false), ECryptError);
}
