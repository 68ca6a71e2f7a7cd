// Reading INI files and settings files written on Windows machines.
#include "util/inireader.h"

#include <gtest/gtest.h>

#include "tempdir.h"
#include "util/regreader.h"
#include "util/textutil.h"

using namespace rillog;

// Valid UTF-8 passes unchanged, minus a leading UTF-8 byte-order mark. Any other input is read as
// Windows-1252, one character per byte, which is why the surrogate bytes become three characters.
// A UTF-16 byte-order mark of either order selects UTF-16 instead.
TEST(TextToUtf8, KeepsUtf8AndConvertsWindows1252) {
    struct Case {
        std::string bytes, utf8;
    } cases[] = {
        {"plain", "plain"},
        {"Stall S\xC3\xBC" "d", "Stall S\xC3\xBC" "d"},           // already UTF-8
        {"\xEF\xBB\xBFStall", "Stall"},                            // byte-order mark dropped
        {"Stall S\xFC" "d", "Stall S\xC3\xBC" "d"},                // 1252 u-umlaut
        {"\x80 5", "\xE2\x82\xAC 5"},                              // 1252 euro sign
        {"\x81", "\xC2\x81"},                                      // undefined in 1252: Latin-1
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // overlong UTF-8 is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},          // nor is a surrogate
        {"ab\xC3", "ab\xC3\x83"},                                  // nor a cut sequence
        // Notepad's "Unicode", either byte order; a surrogate pair is one
        // character, a lone one the replacement character.
        {std::string("\xFF\xFEP\0\xE4\0\x3D\xD8\x00\xDE", 10), "P\xC3\xA4\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF\0P\xD8\x3D\0x", 8), "P\xEF\xBF\xBDx"},
    };
    // The UTF-16 inputs carry an explicit length because their zero bytes would otherwise end the
    // literal early.
    for (const Case& c : cases) EXPECT_EQ(TextToUtf8(c.bytes), c.utf8) << c.bytes;
}

// Folding must work for letters beyond ASCII whether each side is Windows-1252 or UTF-8, mixed
// freely. FoldedName is checked on the same pairs so that comparing folded keys agrees with
// SameText case by case.
TEST(SameText, LettersBeyondAsciiIn1252AndUtf8) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Temp", "tEMP", true},
        {"\xC4pfel", "\xE4PFEL", true},                  // Windows-1252 both
        {"\xC3\x84pfel", "\xC3\xA4PFEL", true},          // UTF-8 both
        {"\xC4pfel", "\xC3\xA4PFEL", true},              // one of each
        {"Stra\xDF" "e", "STRA\xDF" "E", true},          // sharp s has no capital to fold
        {"\x8A" "tala", "\x9A" "TALA", true},             // S with caron, Windows-1252 0x8A / 0x9A
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", true},  // Polish, UTF-8
        {"\xD0\x9A\xD1\x83\xD1\x80", "\xD0\xBA\xD0\xA3\xD0\xA0", true},    // Cyrillic
        {"\xC4pfel", "Apfel", false},
        {"\xC4pfel", "\xD6pfel", false},
        {"\xD7", "\xF7", false},  // multiplication and division signs are no letters
        {"Temp", "Temp2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(FoldedName(c.a) == FoldedName(c.b), c.same) << c.a << " / " << c.b;
    }
}

// The table below traces these rules. Section and key names ignore case and surrounding blanks,
// and one pair of enclosing quotes is stripped. Semicolon lines and keys before the first header
// cannot be read through any section. A repeated key or section name is shadowed by its first
// occurrence.
TEST(IniReader, WindowsProfileSemantics) {
    IniReader ini;
    ini.Parse(
        "Orphan=before any section\r\n"
        "; a comment\r\n"
        "[ Site ]\r\n"
        "  ProcID =  123  \r\n"
        "Name=\"Farm One\"\r\n"
        "Inner=\"a\"b\"\r\n"
        "Twice=\"\"x\"\"\r\n"
        "procid=456\r\n"
        "NoValue\r\n"
        ";Commented=1\r\n"
        "[site]\r\n"
        "Later=ignored, the first section of the name wins\r\n"
        "[Other]\n"
        "Key=lf only");
    struct Case {
        // value is what ReadString returns with "-" as the default, so "-" marks a key not found,
        // unlike NoValue, which reads as an empty string.
        const char *section, *key, *value;
    } cases[] = {
        {"SITE", "procid", "123"},  // names ignore case, blanks trimmed, first match wins
        {"Site", "Name", "Farm One"},
        {"Site", "Inner", "a\"b"},  // one pair of enclosing quotes
        {"Site", "Twice", "\"x\""},
        {"Site", "NoValue", ""},
        {"Site", "Commented", "-"},
        {"Site", "Later", "-"},
        {"Site", "Orphan", "-"},
        {"other", "key", "lf only"},
        {"Missing", "Key", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.value) << c.key;
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Orphan"));

    // Only the first [site] section is listed, in file order and spelled as written: ProcID, Name,
    // Inner, Twice, NoValue.
    auto values = ini.ReadSectionValues("site");
    ASSERT_EQ(values.size(), 5u);  // procid=456 is hidden behind ProcID
    EXPECT_EQ(values[0], (IniReader::KeyValue{"ProcID", "123"}));
    EXPECT_EQ(values[4], (IniReader::KeyValue{"NoValue", ""}));
}

TEST(IniReader, LoadsWindows1252AndMissingFilesReadEmpty) {
    TempDir dir;
    IniReader ini;
    dir.Write("site.ini", "[DataSources]\r\nDS1=Stall S\xFC" "d,*.csv,,csv\r\n");
    // Load converts from Windows-1252, so byte 0xFC arrives as two UTF-8 bytes.
    EXPECT_TRUE(ini.Load(dir.file("site.ini")));
    EXPECT_EQ(ini.ReadString("DataSources", "DS1", ""), "Stall S\xC3\xBC" "d,*.csv,,csv");
    // A failed Load returns false and empties the reader, dropping the section loaded before.
    EXPECT_FALSE(ini.Load(dir.file("none.ini")));
    EXPECT_FALSE(ini.SectionExists("DataSources"));
    EXPECT_FALSE(ini.Load(dir.path()));  // a folder is no file
}

namespace {
// The parsed text spells the Sites path in lower case, so lookups with these constants depend on
// key names ignoring case.
const char kSettings[] = "HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings";
const char kSites[] = "HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites";
}  // namespace

// Headers in brackets name keys, and quoted names or @ take values. Key names ignore case and a
// trailing backslash, and a header starting with a minus removes its key. A value set again under
// a repeated header replaces the earlier one.
TEST(RegReader, ReadsStringsAndSubKeys) {
    RegReader reg;
    reg.Parse(
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n"
        "\"MainLogDir\"=\"C:\\\\qk \\\"logs\\\"\"\r\n"
        "\"ReportInterval\"=dword:00000384\r\n"
        "\"Window\"=hex:00,00,00,00,00,00,f0,3f\r\n"
        "@=\"default\"\r\n"
        "\r\n"
        "[hkey_current_user\\software\\vostrel apps\\faldmark\\sites\\Farm1]\r\n"
        "\"Folder\"=\"x\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Farm2\\Deeper]\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\FARM1\\More]\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Gone]\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Gone]\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings\\]\r\n"
        "\"mainlogdir\"=\"/later/wins\"\r\n");
    std::string v;
    EXPECT_TRUE(reg.ReadString(kSettings, "MAINLOGDIR", v));
    EXPECT_EQ(v, "/later/wins");
    EXPECT_FALSE(reg.ReadString(kSettings, "ReportInterval", v));  // not a string
    EXPECT_FALSE(reg.ReadString(kSettings, "Window", v));
    // An empty value name reads the value written with @.
    EXPECT_TRUE(reg.ReadString(kSettings, "", v));
    EXPECT_EQ(v, "default");
    // Each direct child is listed once: Farm1 keeps its first spelling despite FARM1\More, Farm2
    // exists only through Farm2\Deeper, and Gone was removed.
    EXPECT_EQ(reg.SubKeyNames(kSites), (std::vector<std::string>{"Farm1", "Farm2"}));
    EXPECT_TRUE(reg.KeyExists(kSites));  // only through its sub-keys
    EXPECT_FALSE(reg.KeyExists(std::string(kSites) + "\\Gone"));
    EXPECT_TRUE(reg.SubKeyNames(kSettings).empty());

    // In a quoted value a doubled backslash stands for one backslash, and a backslash before a
    // quote stands for the quote. Bare LF line ends work too.
    reg.Parse("REGEDIT4\n[" + std::string(kSettings) + "]\n\"MainLogDir\"=\"C:\\\\qk \\\"logs\\\"\"\n");
    EXPECT_TRUE(reg.ReadString(kSettings, "MainLogDir", v));
    EXPECT_EQ(v, "C:\\qk \"logs\"");
}

// Parse has no result, so damage shows only as MainLogDir not being found. A good line after a bad
// one is still read.
TEST(RegReader, DamagedTextIsPassedOver) {
    const std::string settings = "[" + std::string(kSettings) + "]\n";
    // sizeof - 1 drops the terminating zero but keeps the leading zero byte.
    const char garbage[] = "\0\xFF\xFE\x01[garbage\n\"MainLogDir\"=\"x\"\n";
    struct Case {
        std::string text;
        bool found;
    } cases[] = {
        {"", false},
        {std::string(garbage, sizeof garbage - 1), false},
        {settings + "\"MainLogDir\"=\"unterminated\n", false},
        {settings + "\"MainLogDir\"=\"x\" trailing\n", false},
        {settings + "\"MainLogDir\" \"x\"\n", false},
        {"[" + std::string(kSettings) + "\n\"MainLogDir\"=\"x\"\n", false},  // header without "]"
        {settings + "\"MainLogDir\"=\"x\"", true},                         // no final line end
        {settings + "MainLogDir=\"x\"\n\"MainLogDir\" = \"x\"\n", true},    // a bad line, then a good one
    };
    for (const Case& c : cases) {
        RegReader reg;
        reg.Parse(c.text);
        std::string v;
        EXPECT_EQ(reg.ReadString(kSettings, "MainLogDir", v), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(v, "x");
        }
    }
}

// The order is a non-empty override variable, then an absolute XDG_CONFIG_HOME, then .config under
// HOME. An empty override counts as unset, and a relative XDG_CONFIG_HOME is passed over.
TEST(RegReader, RegistryFileLocation) {
    setenv("HOME", "/home/anna", 1);
    setenv("FALDMARK_REGISTRY", "/tmp/test.reg", 1);
    setenv("XDG_CONFIG_HOME", "/etc/xdg-anna", 1);
    EXPECT_EQ(RegistryFilePath(), "/tmp/test.reg");
    setenv("FALDMARK_REGISTRY", "", 1);
    EXPECT_EQ(RegistryFilePath(), "/etc/xdg-anna/faldmark/registry.reg");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(RegistryFilePath(), "/home/anna/.config/faldmark/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("FALDMARK_REGISTRY");
    EXPECT_EQ(RegistryFilePath(), "/home/anna/.config/faldmark/registry.reg");
}

TEST(IniReader, UnicodeAndCrLineEndsReadLikeAnyOther) {
    using namespace std::string_literals;
    // Lone CR line ends, and UTF-16LE with a byte-order mark and no final line end, must give the
    // same values as any other file.
    for (const std::string& bytes : {"[DataSources]\rDS1=,*.qkd,1.ste,ste\rDS2=csv,*.csv,,csv\r"s,
                                     "\xFF\xFE[\0D\0a\0t\0a\0S\0o\0u\0r\0c\0e\0s\0]\0\r\0\n\0"
                                     "D\0S\0\x31\0=\0,\0*\0.\0q\0k\0d\0,\0\x31\0.\0s\0t\0e\0,\0s\0t\0e\0\r\0\n\0"
                                     "D\0S\0\x32\0=\0c\0s\0v\0,\0*\0.\0c\0s\0v\0,\0,\0c\0s\0v\0"s}) {
        TempDir dir;
        IniReader ini;
        ASSERT_TRUE(ini.Load(dir.Write("site.ini", bytes)));
        EXPECT_EQ(ini.ReadString("DataSources", "DS1", ""), ",*.qkd,1.ste,ste");
        EXPECT_EQ(ini.ReadString("DataSources", "DS2", ""), "csv,*.csv,,csv");
    }
}
