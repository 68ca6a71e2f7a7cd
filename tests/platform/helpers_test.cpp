// The shared helpers: text, brackets, paths, temporary files, the version,
// and the date repair of data files.
#include "platform/helpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#include "platform/error.h"
#include "platform/formats.h"
#include "qtprint.h"
#include "tempdir.h"

using namespace faldmark;

// Bracketed takes the text inside [] when true, () when false, and gives "" when the closing
// bracket comes first. QuoteIfNeeded quotes text with spaces or commas and completes or balances
// stray quotes. WithSlash and WithBackslash on "" give the separator alone.
TEST(Helpers, TextHelpers) {
    struct Case {
        QString got, expected;
    } cases[] = {
        {Capitalise("DEMO FARM"), "Demo farm"},
        {Capitalise(""), ""},
        {QuoteIfNeeded("/data/Demo Farm/"), "\"/data/Demo Farm/\""},
        {QuoteIfNeeded("\"/data/Demo Farm/\""), "\"/data/Demo Farm/\""},
        {QuoteIfNeeded("\"a b"), "\"a b\""},
        {QuoteIfNeeded("a,b\""), "\"a,b\""},
        {QuoteIfNeeded("plain"), "plain"},
        {Bracketed("Temp [C] (max)", true), "C"},
        {Bracketed("Temp [C] (max)", false), "max"},
        {Bracketed("Temp C] [x", true), ""},
        {Bracketed("Temp ]C", true), ""},
        {RemoveBracketed("Temp [C] now", true), "Temp  now"},
        {RemoveBracketed("Temp ]C[", true), "Temp ]C["},
        {WithSlash("/data"), "/data/"},
        {WithSlash("/data/"), "/data/"},
        {WithSlash(""), "/"},
        {WithBackslash("c:\\data"), "c:\\data\\"},
        {WithBackslash(""), "\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);

    // A leading separator yields no empty first field but a trailing one yields an empty last
    // field. An empty string is one empty field.
    EXPECT_EQ(Split("/a/b/", u'/'), (QStringList{"a", "b", ""}));
    EXPECT_EQ(Split("a,,b", u','), (QStringList{"a", "", "b"}));
    EXPECT_EQ(Split("", u','), (QStringList{""}));
}

TEST(Helpers, VersionComesFromTheBuild) {
    EXPECT_EQ(VersionNumber("3.4.0.0"), 3400);
    EXPECT_EQ(VersionNumber("No Version Info"), -1);
    QString v = VersionInfo("FileVersion");
    EXPECT_EQ(v.count(u'.'), 3) << v.toStdString();
    EXPECT_EQ(VersionNumber(), VersionNumber(v));
    EXPECT_GT(VersionNumber(), 0);
    EXPECT_EQ(VersionInfo("ProductName"), QStringLiteral("Faldmark"));
    EXPECT_EQ(VersionInfo("Nonsense"), QString());
}

// TempPath follows TMPDIR. Each TempFileName creates a new empty file starting "qkt" there. A
// missing TMPDIR folder throws Error with the "GetTempPath Error: " prefix. TMPDIR is restored or
// unset at the end.
TEST(Helpers, TemporaryFilesAreNewAndEmpty) {
    TempDir dir;
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", dir.path().c_str(), 1);
    EXPECT_EQ(TempPath(), QString::fromStdString(dir.path()));
    QString a = TempFileName(), b = TempFileName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("qkt"));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_TRUE(a.startsWith(QString::fromStdString(dir.path())));

    setenv("TMPDIR", dir.file("missing").c_str(), 1);
    try {
        TempFileName();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().startsWith("GetTempPath Error: ")) << e.what();
    }
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(Helpers, ConvertDatesInFolderRewritesLocaleDatesAsIso) {
    TempDir dir;
    InitFormats(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SwitchToISO();
    std::string a = dir.Write("a.csv",
                              "Date,Time,\"Inside Temp\"\r\n"
                              "01/03/2025,00:00,18.4\r\n"
                              "2025-03-02,00:00,18.1\r\n"
                              "\"15/03/2025\",12:00,\"1 2\"\r\n"
                              "rubbish,00:00,1\r\n");
    std::string upper = dir.Write("B.CSV", "Date,Value\n31/12/2024,1\n");
    std::string other = dir.Write("c.txt", "Date\n01/03/2025\n");
    ConvertDatesInFolder(QString::fromStdString(dir.path()), "csv");
    auto bytes = [](const std::string& p) {
        QFile f(QString::fromStdString(p));
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    };
    EXPECT_EQ(bytes(a),
              "Date,Time,\"Inside Temp\"\r\n"
              "2025-03-01,00:00,18.4\r\n"
              "2025-03-02,00:00,18.1\r\n"
              "2025-03-15,12:00,\"1 2\"\r\n"
              "rubbish,00:00,1\r\n");
    EXPECT_EQ(bytes(upper), "Date,Value\n2024-12-31,1\n");
    EXPECT_EQ(bytes(other), "Date\n01/03/2025\n");

    // With ISOFormatting on the locale formats are not switched in, but the
    // repair still reads the user's dates.
    SetISOFormatting(true);
    dir.Write("d.csv", "Date\n02/01/2025\n");
    ConvertDatesInFolder(QString::fromStdString(dir.path()), "csv");
    EXPECT_EQ(bytes(dir.file("d.csv")), "Date\n2025-01-02\n");
    SetISOFormatting(false);
    RestoreLocale(true);
}
