/*
 * Decodes bytes as UTF-8 when the whole input is valid UTF-8, and otherwise as Windows-1252 byte
 * by byte. Encodes back to Windows-1252 only when every character allows it. One 32-entry table
 * serves both directions for the bytes 0x80-0x9F.
 */
#include "platform/textcodec.h"

#include <QStringDecoder>

namespace faldmark {
namespace {

// Characters of the bytes 0x80-0x9F; the rest of Windows-1252 is Latin-1.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

bool IsValidUtf8(QByteArrayView bytes) {
    // Stateless means a sequence cut off at the end counts as an error instead of being held for a
    // later call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeWindows1252(QByteArrayView bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Byte 0x85, for example, reads kHigh[5]; a byte outside 0x80-0x9F becomes the character
        // of the same number.
        dst[i] = (c >= 0x80 && c < 0xA0) ? QChar(kHigh[c - 0x80]) : QChar(c);
    }
    return out;
}

bool EncodeWindows1252(const QString& text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u) found = i;
        if (found < 0) return false;
        // The table index gives the byte back: a match at index 3 writes 0x83.
        out.append(static_cast<char>(0x80 + found));
    }
    return true;
}

QString DecodeText(QByteArrayView bytes, TextEncoding* used) {
    if (IsValidUtf8(bytes)) {
        if (used) *used = TextEncoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    if (used) *used = TextEncoding::Windows1252;
    return DecodeWindows1252(bytes);
}

}  // namespace faldmark
