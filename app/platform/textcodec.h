// Text from Windows machines: site files, INI files and CSV files are UTF-8
// when they are valid UTF-8, else Windows-1252 (the ANSI code page of the
// machines that wrote them).  Notepad's "Unicode" files are UTF-16 and begin
// with a byte-order mark.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace faldmark {

enum class TextEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

bool IsValidUtf8(QByteArrayView bytes);
// Every byte has a character: the five bytes Windows-1252 leaves undefined
// become U+0081, U+008D, U+008F, U+0090 and U+009D, so nothing is lost.
QString DecodeWindows1252(QByteArrayView bytes);
// False (and out incomplete) when a character has no Windows-1252 byte.
bool EncodeWindows1252(const QString& text, QByteArray& out);

// UTF-8 when valid, else Windows-1252; tells which when asked.
QString DecodeText(QByteArrayView bytes, TextEncoding* used = nullptr);
// A text the library handed over (series names, identifiers).
inline QString FromLibrary(const char* text) { return text ? DecodeText(QByteArrayView(text)) : QString(); }

}  // namespace faldmark
