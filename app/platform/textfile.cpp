/*
 * Turns file bytes into lines plus the TextFormat they came in, and turns lines back into bytes in
 * that format for an atomic write. Parse takes the encoding from a byte-order mark or else from
 * DecodeText, records the first line end and whether the text ends with one, then splits. Bytes
 * reverses each step, so Parse followed by Bytes gives back what was read.
 */
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/atomicfile.h"
#include "platform/error.h"

namespace faldmark {

namespace {

QStringConverter::Encoding Utf16Of(TextEncoding e) {
    return e == TextEncoding::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
}

}  // namespace

bool TextFile::Load(const QString& path) {
    lines.clear();
    format = TextFormat{};
    QFile file(path);
    // Lines and format are reset before this, so a missing file leaves the state of a new file.
    if (!file.exists()) return false;
    if (QFileInfo(path).isDir())
        throw Error(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    Parse(bytes);
    return true;
}

void TextFile::Parse(QByteArrayView bytes) {
    lines.clear();
    format = TextFormat{};
    QString text;
    // After the UTF-8 mark the rest still goes through DecodeText, so a marked body that is not
    // valid UTF-8 is read as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        format.bom = true;
        text = DecodeText(bytes.sliced(3), &format.encoding);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        format.bom = true;
        format.encoding = bytes.startsWith("\xFF\xFE") ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        QStringDecoder decoder(Utf16Of(format.encoding), QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes.sliced(2));
    } else {
        text = DecodeText(bytes, &format.encoding);
    }

    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && text[firstEnd] != u'\n' && text[firstEnd] != u'\r') ++firstEnd;
    // Only the first break sets lineEnd: a, CR, LF, b, LF gives CrLf, and text with no break keeps
    // the Lf default.
    if (firstEnd < text.size() && text[firstEnd] == u'\r')
        format.lineEnd = firstEnd + 1 < text.size() && text[firstEnd + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
    format.finalLineEnd = text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r');

    // CR LF, LF and a CR alone each end a line, as the profile functions
    // of Windows read them.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF ends one line, not two: a, CR, LF, LF, b gives the lines a,
        // empty and b.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Text after the last break becomes the last line; text that ends in a break adds no empty
    // line.
    if (start < text.size()) lines << text.mid(start);
}

QByteArray TextFile::Bytes() {
    const QString eol = QString::fromLatin1(format.LineEndBytes());
    QString text = lines.join(eol);
    // An empty list gets no line end, which matches Parse reading empty text as zero lines.
    if (format.finalLineEnd && !lines.isEmpty()) text += eol;
    QByteArray out;
    switch (format.encoding) {
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            QStringEncoder encoder(Utf16Of(format.encoding),
                                   format.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            // This returns here, so the UTF-8 mark added below is never put on UTF-16.
            return encoder.encode(text);
        }
        case TextEncoding::Windows1252:
            if (EncodeWindows1252(text, out)) break;
            format.encoding = TextEncoding::Utf8;
            [[fallthrough]];
        case TextEncoding::Utf8:
            out = text.toUtf8();
            break;
    }
    if (format.bom) out.prepend("\xEF\xBB\xBF");
    return out;
}

void TextFile::Save(const QString& path, const WriteRule& rule) { WriteFileAtomically(path, Bytes(), rule); }

void TextFile::Save(const QString& path, int mode, bool keepMode) { WriteFileAtomically(path, Bytes(), mode, keepMode); }

}  // namespace faldmark
