// The INI file class: Windows profile semantics on read, and rewrites that
// keep every other line, comment, key order, encoding and line end.
#include "platform/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <string>

#include "platform/error.h"
#include "qtprint.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

std::string Bytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

const char kSiteIni[] =
    "; site definition\n"
    "orphan=before any section\n"
    "[Site]\n"
    "  ProcID  =  123  \n"
    "Name=\"Demo Farm\"\n"
    "Quoted=\"\"\"\n"
    "Half=\"open\n"
    ";Commented=1\n"
    "Flag\n"
    "procid=second\n"
    "\n"
    "[ DataSources ]\n"
    "DS1=,*.qkd,123.ste,ste\n"
    "DS2=logs,*.csv,,csv\n"
    "[site]\n"
    "Extra=hidden by the first [Site]\n";

}  // namespace

TEST(IniFile, ReadsWithTheProfileRules) {
    TempDir dir;
    TIniFile ini(QString::fromStdString(dir.Write("site.ini", kSiteIni)));
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Site", "ProcID", "123"},               // blanks trimmed
        {"SITE", "procid", "123"},               // case ignored, first match wins
        {"Site", "Name", "Demo Farm"},           // one pair of quotes stripped
        {"Site", "Quoted", "\""},                // only the enclosing pair
        {"Site", "Half", "\"open"},              // no pair, nothing stripped
        {"Site", "Flag", ""},                    // a line without "=" is a key
        {"Site", ";Commented", "<def>"},         // comments are no keys
        {"Site", "Extra", "<def>"},              // in a later section of the same name
        {"Site", "orphan", "<def>"},             // before any section
        {"DataSources", "ds2", "logs,*.csv,,csv"},
        {"Missing", "Key", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadSections(), (QStringList{"Site", "DataSources"}));
    EXPECT_EQ(ini.ReadSection("site"), (QStringList{"ProcID", "Name", "Quoted", "Half", "Flag", "procid"}));
    EXPECT_EQ(ini.ReadSectionValues("DataSources"), (QStringList{"DS1=,*.qkd,123.ste,ste", "DS2=logs,*.csv,,csv"}));
    EXPECT_TRUE(ini.SectionExists("datasources"));
    EXPECT_TRUE(ini.ValueExists("Site", "FLAG"));
    EXPECT_FALSE(ini.ValueExists("Site", "Nothing"));
}

TEST(IniFile, ReadsNumbersAndBooleansAsTheProfileFunctionsDo) {
    TempDir dir;
    TIniFile ini(QString::fromStdString(dir.Write("a.ini",
        "[N]\nDec=-42\nHex=$1F\nHex2=0x10\nBad=12abc\nEmpty=\nFloat=2.5\nComma=2,5\nTrue=true\nOne=1\nBig=99999999999\n")));
    EXPECT_EQ(ini.ReadInteger("N", "Dec", 0), -42);
    EXPECT_EQ(ini.ReadInteger("N", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Hex2", 0), 16);
    EXPECT_EQ(ini.ReadInteger("N", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "Big", 7), 7);
    EXPECT_EQ(ini.ReadFloat("N", "Float", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat("N", "Comma", 9), 9);
    EXPECT_TRUE(ini.ReadBool("N", "One", false));
    EXPECT_TRUE(ini.ReadBool("N", "True", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "True", false));
    EXPECT_FALSE(ini.ReadBool("N", "Missing", false));
}

TEST(IniFile, ARewriteKeepsCommentsOrderEncodingAndLineEnds) {
    TempDir dir;
    // Windows-1252 ("é" is the byte E9), CR LF, no line end after the last line.
    std::string path = dir.Write("qkuser.ini",
                                 "; Caf\xE9 settings\r\n"
                                 "[Chart]\r\n"
                                 "Title=Caf\xE9\r\n"
                                 "; keep me\r\n"
                                 "Days=7\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "X=1");
    TIniFile ini(QString::fromStdString(path));
    EXPECT_EQ(ini.ReadString("Chart", "Title", {}), QStringLiteral("Café"));
    ini.WriteInteger("chart", "days", 14);        // in place, the file's spelling kept
    ini.WriteString("Chart", "Name", "Wärme");     // after the section's last line
    ini.WriteString("New", "Key", "v");            // a new section at the end
    EXPECT_EQ(Bytes(path),
              "; Caf\xE9 settings\r\n"
              "[Chart]\r\n"
              "Title=Caf\xE9\r\n"
              "; keep me\r\n"
              "Days=14\r\n"
              "Name=W\xE4rme\r\n"
              "\r\n"
              "[Other]\r\n"
              "X=1\r\n"
              "[New]\r\n"
              "Key=v");
    ini.DeleteKey("Chart", "Title");
    ini.EraseSection("other");
    EXPECT_EQ(Bytes(path),
              "; Caf\xE9 settings\r\n"
              "[Chart]\r\n"
              "; keep me\r\n"
              "Days=14\r\n"
              "Name=W\xE4rme\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=v");
}

TEST(IniFile, ACharacterWindows1252CannotHoldTurnsTheFileToUtf8) {
    TempDir dir;
    std::string path = dir.Write("site.ini", "[Site]\nName=Caf\xE9\n");
    TIniFile ini(QString::fromStdString(path));
    ini.WriteString("Site", "Owner", QStringLiteral("Łukasz"));
    EXPECT_EQ(Bytes(path), "[Site]\nName=Caf\xC3\xA9\nOwner=\xC5\x81ukasz\n");
    EXPECT_EQ(ini.ReadString("Site", "Name", {}), QStringLiteral("Café"));
}

TEST(IniFile, ANewFileIsUtf8WithLfAndChangesByOthersAreSeen) {
    TempDir dir;
    std::string path = dir.file("iis.ini");
    TIniFile ini(QString::fromStdString(path));
    EXPECT_EQ(ini.ReadString("Skip", "A", "none"), QStringLiteral("none"));
    ini.WriteString("Skip", "Farm Ø", "1");
    EXPECT_EQ(Bytes(path), "[Skip]\nFarm \xC3\x98=1\n");

    TIniFile other(QString::fromStdString(path));
    other.WriteString("Skip", "B", "2");
    EXPECT_EQ(ini.ReadString("Skip", "B", {}), QStringLiteral("2"));
}

TEST(IniFile, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    TempDir dir;
    std::string path = dir.Write("a.ini", "[S]\nK=1\n");
    TIniFile ini(QString::fromStdString(path));
    EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), Error);
    EXPECT_THROW(ini.WriteString("S", "A=B", "1"), Error);
    EXPECT_THROW(ini.WriteString("S", "", "1"), Error);
    EXPECT_THROW(ini.WriteString("S]x", "K", "1"), Error);
    EXPECT_EQ(Bytes(path), "[S]\nK=1\n");
    TIniFile nowhere(QString::fromStdString(dir.file("missing/dir/a.ini")));
    EXPECT_THROW(nowhere.WriteString("S", "K", "1"), Error);
}

// Each process keeps its own object on the file, as two programs do.
TEST(IniFile, TwoProcessesWritingAtOnceKeepEveryKey) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.Write("qkuser.ini", "[Widths]\nKept=1\n"));
    constexpr int kKeys = 200;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            close(go[1]);
            if (read(go[0], &c, 1) != 0) _exit(3);  // both start when the pipe closes
            try {
                TIniFile ini(path);
                ini.ReadString("Widths", "Kept", {});  // a cache filled before the other writes
                for (int i = 0; i < kKeys; ++i) ini.WriteInteger(QStringLiteral("P%1").arg(k), QStringLiteral("K%1").arg(i), i);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        kids[k] = pid;
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Widths", "Kept", {}), QStringLiteral("1"));
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(ini.ReadSection(QStringLiteral("P%1").arg(k)).size(), kKeys);
        for (int i = 0; i < kKeys; ++i)
            ASSERT_EQ(ini.ReadInteger(QStringLiteral("P%1").arg(k), QStringLiteral("K%1").arg(i), -1), i);
    }
}

TEST(IniFile, AReplacementWithTheSameSizeAndTimeIsStillSeen) {
    TempDir dir;
    const std::string path = dir.Write("site.ini", "[Site]\nProcID=111\n");
    TIniFile ini(QString::fromStdString(path));
    EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("111"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Written in place with the same size, and its time set back: only the
    // contents tell, since the file changed so recently.
    dir.Write("site.ini", "[Site]\nProcID=222\n");
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("222"));
}

// Under a OneLook the values come from one reading, even while another
// writer changes the file; the reads after it see the change, and so does
// the next look.  Its own writes are read back at once.
TEST(IniFile, OneLookReadsTheFileOnceAndLaterReadsSeeOtherWriters) {
    TempDir dir;
    const std::string path = dir.Write("site.ini", "[Site]\nProcID=111\nVersion=1\n");
    TIniFile ini(QString::fromStdString(path));
    TIniFile other(QString::fromStdString(path));
    {
        const TIniFile::OneLook look(ini);
        EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("111"));
        other.WriteString("Site", "ProcID", "222");
        EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("111"));
        EXPECT_EQ(ini.ReadSection("Site"), QStringList({"ProcID", "Version"}));
        ini.WriteString("Site", "Version", "2");
        EXPECT_EQ(ini.ReadInteger("Site", "Version", 0), 2);
    }
    EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("222"));
    other.WriteString("Site", "ProcID", "333");
    const TIniFile::OneLook again(ini);
    EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("333"));
    // A copy made during a look is not under it: it sees the next change.
    TIniFile copy = ini;
    other.WriteString("Site", "ProcID", "444");
    EXPECT_EQ(copy.ReadString("Site", "ProcID", {}), QStringLiteral("444"));
    EXPECT_EQ(ini.ReadString("Site", "ProcID", {}), QStringLiteral("333"));
}

TEST(IniFile, NotepadsUnicodeAndOldMacLineEndsAreReadAndWrittenBackAsTheyCame) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"UTF-16 with its mark, CR LF", "\xFF\xFE[\0S\0i\0t\0e\0]\0\r\0\n\0P\0r\0o\0c\0I\0D\0=\0\x31\0\r\0\n\0"s,
         "\xFF\xFE[\0S\0i\0t\0e\0]\0\r\0\n\0P\0r\0o\0c\0I\0D\0=\0\x31\0\r\0\n\0V\0=\0\xE4\0\r\0\n\0"s},
        {"CR alone", "[Site]\rProcID=1\r"s, "[Site]\rProcID=1\rV=\xC3\xA4\r"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write("site.ini", c.before);
        TIniFile ini(QString::fromStdString(path));
        EXPECT_EQ(ini.ReadString("Site", "ProcID", "none"), QStringLiteral("1"));
        ini.WriteString("Site", "V", QStringLiteral("ä"));
        EXPECT_EQ(Bytes(path), c.after);
    }
}

TEST(IniFile, ASiteFileIsWrittenThroughItsLinkAndUnderTheNameItHasOnDisk) {
    TempDir dir;
    // The user keeps qkuser.ini in a dotfiles folder; the site folder came
    // from Windows with SITE.INI in capitals.
    dir.Write("dotfiles/qkuser.ini", "[H1]\nGridCols=5\n");
    dir.Write("farm/SITE.INI", "[Site]\nProcID=1\n");
    std::filesystem::create_symlink(dir.path() + "dotfiles/qkuser.ini", dir.file("farm/qkuser.ini"));

    TIniFile user(QString::fromStdString(dir.file("farm/qkuser.ini")), WriteRule::SiteFile());
    user.WriteInteger("H1", "LiveBatchStart", 45700);
    TIniFile site(QString::fromStdString(dir.file("farm/site.ini")), WriteRule::SiteFile());
    site.WriteString("Site", "SiteID", "1dmo");

    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("farm/qkuser.ini")));
    EXPECT_EQ(Bytes(dir.path() + "dotfiles/qkuser.ini"), "[H1]\nGridCols=5\nLiveBatchStart=45700\n");
    EXPECT_EQ(Bytes(dir.path() + "farm/SITE.INI"), "[Site]\nProcID=1\nSiteID=1dmo\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("farm/site.ini")));
    // Each lock lies beside the file it guards, whatever name it is reached by.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "dotfiles/qkuser.ini.lock"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "farm/SITE.INI.lock"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "farm/qkuser.ini.lock"));
    EXPECT_EQ(site.Where("Site", "SiteID"), QString::fromStdString(dir.file("farm/SITE.INI")) + " [Site] SiteID");
}
