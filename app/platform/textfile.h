// A text file read line by line and written back the way it was read: same
// encoding (UTF-8, Windows-1252 or UTF-16), byte-order mark, line ends (CR
// LF, LF or CR alone) and final line end.  A new file is UTF-8 with LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/atomicfile.h"
#include "platform/textcodec.h"

namespace faldmark {

enum class LineEnd { Lf, CrLf, Cr };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    // UTF-16 is only recognised by its mark, so it always has one.
    bool bom = false;
    // The first line end of the file; any of the three ends a line on read.
    LineEnd lineEnd = LineEnd::Lf;
    bool finalLineEnd = true;

    const char* LineEndBytes() const {
        return lineEnd == LineEnd::CrLf ? "\r\n" : lineEnd == LineEnd::Cr ? "\r" : "\n";
    }
};

class TextFile {
public:
    QStringList lines;
    TextFormat format;

    // False when the file does not exist (lines empty, format of a new file);
    // throws Error "Cannot read <path>: <reason>" when it exists but cannot
    // be read (a folder of that name, no permission).
    bool Load(const QString& path);
    void Parse(QByteArrayView bytes);
    // The lines in the file's format.  A line that Windows-1252 cannot hold
    // turns the whole file to UTF-8 rather than lose the character.
    QByteArray Bytes();
    // Replaces the file whole (see atomicfile.h).
    void Save(const QString& path, const WriteRule& rule = WriteRule::UserFile());
    void Save(const QString& path, int mode, bool keepMode = true);
};

}  // namespace faldmark
