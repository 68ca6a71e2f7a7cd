// A text file read line by line and written back the way it was read: same
// encoding (UTF-8 or Windows-1252), byte-order mark, line ends (CR LF or LF)
// and final line end.  A new file is UTF-8 with LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/textcodec.h"

namespace faldmark {

struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    bool bom = false;
    bool crlf = false;
    bool finalLineEnd = true;
};

class TextFile {
public:
    QStringList lines;
    TextFormat format;

    // False when the file does not exist (lines empty, format of a new file);
    // throws Error when it exists but cannot be read.
    bool Load(const QString& path);
    void Parse(QByteArrayView bytes);
    // The lines in the file's format.  A line that Windows-1252 cannot hold
    // turns the whole file to UTF-8 rather than lose the character.
    QByteArray Bytes();
    // Replaces the file whole (see atomicfile.h).
    void Save(const QString& path, int mode = 0644, bool keepMode = true);
};

}  // namespace faldmark
