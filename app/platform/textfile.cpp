#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/error.h"

namespace faldmark {

bool TextFile::Load(const QString& path) {
    lines.clear();
    format = TextFormat{};
    QFile file(path);
    if (!file.exists()) return false;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    Parse(file.readAll());
    return true;
}

void TextFile::Parse(QByteArrayView bytes) {
    lines.clear();
    format = TextFormat{};
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        format.bom = true;
        bytes = bytes.sliced(3);
    }
    QString text = DecodeText(bytes, &format.encoding);
    qsizetype firstLf = text.indexOf(u'\n');
    format.crlf = firstLf > 0 && text[firstLf - 1] == u'\r';
    format.finalLineEnd = text.isEmpty() || text.endsWith(u'\n');
    lines = text.split(u'\n');
    if (format.finalLineEnd) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
}

QByteArray TextFile::Bytes() {
    const QString eol = format.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = lines.join(eol);
    if (format.finalLineEnd && !lines.isEmpty()) text += eol;
    QByteArray out;
    if (format.encoding == TextEncoding::Windows1252 && !EncodeWindows1252(text, out))
        format.encoding = TextEncoding::Utf8;
    if (format.encoding == TextEncoding::Utf8) out = text.toUtf8();
    if (format.bom) out.prepend("\xEF\xBB\xBF");
    return out;
}

void TextFile::Save(const QString& path, int mode, bool keepMode) { WriteFileAtomically(path, Bytes(), mode, keepMode); }

}  // namespace faldmark
