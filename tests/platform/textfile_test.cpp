// Text files come back byte for byte as they were read, whatever their
// encoding and line ends.
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include "qtprint.h"

using namespace faldmark;

TEST(TextFile, ReadsAndWritesBackEveryFormatUnchanged) {
    struct Case {
        const char* bytes;
        TextEncoding encoding;
        bool crlf, bom, finalLineEnd;
        QStringList lines;
    } cases[] = {
        {"a\nb\n", TextEncoding::Utf8, false, false, true, {"a", "b"}},
        {"a\r\nb", TextEncoding::Utf8, true, false, false, {"a", "b"}},
        {"\xEF\xBB\xBFK\xC3\xA4se\r\n", TextEncoding::Utf8, true, true, true, {"Käse"}},
        {"K\xE4se \x80 \x81\n\n", TextEncoding::Windows1252, false, false, true, {"Käse € \u0081", ""}},
        {"", TextEncoding::Utf8, false, false, true, {}},
    };
    for (const Case& c : cases) {
        TextFile f;
        f.Parse(QByteArrayView(c.bytes));
        EXPECT_EQ(f.lines, c.lines) << c.bytes;
        EXPECT_EQ(f.format.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(f.format.crlf, c.crlf) << c.bytes;
        EXPECT_EQ(f.format.bom, c.bom) << c.bytes;
        EXPECT_EQ(f.format.finalLineEnd, c.finalLineEnd) << c.bytes;
        EXPECT_EQ(f.Bytes().toStdString(), std::string(c.bytes));
    }
}

TEST(TextFile, EveryWindows1252ByteSurvivesTheRoundTrip) {
    QByteArray all;
    for (int b = 0x20; b < 0x100; ++b) all.append(static_cast<char>(b));
    ASSERT_FALSE(IsValidUtf8(all));
    QString text = DecodeWindows1252(all);
    EXPECT_EQ(text[0x80 - 0x20], QChar(0x20AC));
    QByteArray back;
    ASSERT_TRUE(EncodeWindows1252(text, back));
    EXPECT_EQ(back, all);
    EXPECT_FALSE(EncodeWindows1252(QStringLiteral("Ł"), back));
}
