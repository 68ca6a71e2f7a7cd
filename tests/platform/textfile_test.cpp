// Text files come back byte for byte as they were read, whatever their
// encoding and line ends.
#include "platform/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string_view>

#include "platform/error.h"

#include "qtprint.h"

using namespace faldmark;

TEST(TextFile, ReadsAndWritesBackEveryFormatUnchanged) {
    using namespace std::string_view_literals;
    // One row per file form: the raw bytes, then the encoding, line end, byte order mark and final
    // line end that Parse must detect, and the lines it must yield.
    struct Case {
        std::string_view bytes;
        TextEncoding encoding;
        LineEnd lineEnd;
        bool bom, finalLineEnd;
        QStringList lines;
    } cases[] = {
        {"a\nb\n"sv, TextEncoding::Utf8, LineEnd::Lf, false, true, {"a", "b"}},
        {"a\r\nb"sv, TextEncoding::Utf8, LineEnd::CrLf, false, false, {"a", "b"}},
        {"\xEF\xBB\xBFK\xC3\xA4se\r\n"sv, TextEncoding::Utf8, LineEnd::CrLf, true, true, {"Käse"}},
        {"K\xE4se \x80 \x81\n\n"sv, TextEncoding::Windows1252, LineEnd::Lf, false, true, {"Käse € \u0081", ""}},
        {""sv, TextEncoding::Utf8, LineEnd::Lf, false, true, {}},
        // Old Mac line ends, and Notepad's "Unicode" (UTF-16 with its mark)
        // in either byte order.
        {"[Site]\rProcID=1\r"sv, TextEncoding::Utf8, LineEnd::Cr, false, true, {"[Site]", "ProcID=1"}},
        {"\xFF\xFE[\0S\0]\0\r\0\n\0\xE4\0=\0\x01\x26"sv, TextEncoding::Utf16LE, LineEnd::CrLf, true, false,
         {"[S]", "ä=☁"}},
        {"\xFE\xFF\0a\0\r\0b\0\r"sv, TextEncoding::Utf16BE, LineEnd::Cr, true, true, {"a", "b"}},
    };
    // The bytes are copied with an explicit length because several inputs hold NUL bytes, where a
    // constructor reading a C string would stop.
    for (const Case& c : cases) {
        const QByteArray bytes(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
        TextFile f;
        f.Parse(bytes);
        // Each expectation prints the input as hex so that a failing row can be told from the
        // others.
        EXPECT_EQ(f.lines, c.lines) << bytes.toHex().toStdString();
        EXPECT_EQ(f.format.encoding, c.encoding) << bytes.toHex().toStdString();
        EXPECT_EQ(f.format.lineEnd, c.lineEnd) << bytes.toHex().toStdString();
        EXPECT_EQ(f.format.bom, c.bom) << bytes.toHex().toStdString();
        EXPECT_EQ(f.format.finalLineEnd, c.finalLineEnd) << bytes.toHex().toStdString();
        // Bytes() must rebuild the exact input from the lines and the detected format alone, so
        // the format fields carry everything beyond the text.
        EXPECT_EQ(f.Bytes().toHex().toStdString(), bytes.toHex().toStdString());
    }
}

TEST(TextFile, ACrAloneOrAMixOfEndsEndsALine) {
    TextFile f;
    // Lone CR, LF and CRLF each end a line here, and the recorded format is Cr, the ending of the
    // first line of this input.
    f.Parse("a\rb\nc\r\nd");
    EXPECT_EQ(f.lines, (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(f.format.lineEnd, LineEnd::Cr);
}

TEST(TextFile, AFileThatCannotBeReadSaysWhy) {
    QTemporaryDir tmp;
    // A folder under the file's name makes Load throw an Error that names the path and the reason,
    // while a path that does not exist only makes Load return false.
    QDir(tmp.path()).mkdir("site.ini");
    TextFile f;
    try {
        f.Load(tmp.path() + "/site.ini");
        FAIL() << "a folder was read as a file";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Cannot read " + tmp.path() + "/site.ini: it is a folder, not a file");
    }
    EXPECT_FALSE(f.Load(tmp.path() + "/missing.ini"));
}

TEST(TextFile, EveryWindows1252ByteSurvivesTheRoundTrip) {
    QByteArray all;
    // Bytes 0x20 to 0xFF, 224 of them; the high half makes the buffer invalid UTF-8, so it must be
    // decoded as Windows-1252.
    for (int b = 0x20; b < 0x100; ++b) all.append(static_cast<char>(b));
    ASSERT_FALSE(IsValidUtf8(all));
    QString text = DecodeWindows1252(all);
    // Index 0x80 - 0x20 = 96 holds the character decoded from byte 0x80, which in Windows-1252 is
    // the euro sign U+20AC.
    EXPECT_EQ(text[0x80 - 0x20], QChar(0x20AC));
    QByteArray back;
    ASSERT_TRUE(EncodeWindows1252(text, back));
    EXPECT_EQ(back, all);
    // A character with no Windows-1252 byte makes the encoder return false instead of substituting
    // another byte.
    EXPECT_FALSE(EncodeWindows1252(QStringLiteral("Ł"), back));
}
