// The settings store: typed values in the REGEDIT4 file, names ignoring
// case, wrong types refused, and writers in several processes at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <random>

#include "platform/error.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "qtprint.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

// Returns the file's bytes decoded as UTF-8. If the file cannot be opened it returns an empty
// string, so to the callers a missing file and an empty one look the same.
QString ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Each test gets a fresh temporary directory and a RegistryFile on a path inside a folder that
// does not exist yet. Members are initialised in declaration order, so dir must stay before path,
// and path before file.
class RegistryTest : public ::testing::Test {
protected:
    TempDir dir;
    QString path = QString::fromStdString(dir.file("faldmark/registry.reg"));
    RegistryFile file{path};
};

}  // namespace

TEST_F(RegistryTest, TypedValuesAreStoredAsRegedit4AndReadBackIgnoringCase) {
    TIniReg reg(QStringLiteral("Settings"), file);
    // The backslashes and quotes in this value show up doubled and escaped in the expected file
    // text below.
    reg.WriteString(QStringLiteral("MainLogDir"), QStringLiteral("C:\\qk \"logging\"\\"));
    reg.WriteInteger(QStringLiteral("ReportInterval"), 900);
    reg.WriteInteger(QStringLiteral("GMTOffset"), -5);
    reg.WriteBool(QStringLiteral("UseLogTime"), true);
    reg.WriteFloat(QStringLiteral("ViewEnd"), -1.0);
    reg.WriteString(QStringLiteral("Note"), QStringLiteral("two\nlines"));

    EXPECT_EQ(reg.KeyPath(), QStringLiteral("Software\\Vostrel Apps\\Faldmark\\Settings"));
    // Worked values: 900 is 0x384, so it is written as dword:00000384. -5 is stored as its 32-bit
    // two's complement, fffffffb. true becomes 1. The double -1.0 is written as its eight
    // little-endian bytes, with the exponent and sign in the last two (f0,bf). The text with a
    // line break goes out as hex(1) bytes with a closing 00, while the other string stays quoted.
    EXPECT_EQ(ReadAll(path),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n"
              "\"MainLogDir\"=\"C:\\\\qk \\\"logging\\\"\\\\\"\n"
              "\"ReportInterval\"=dword:00000384\n"
              "\"GMTOffset\"=dword:fffffffb\n"
              "\"UseLogTime\"=dword:00000001\n"
              "\"ViewEnd\"=hex:00,00,00,00,00,00,f0,bf\n"
              "\"Note\"=hex(1):74,77,6f,0a,6c,69,6e,65,73,00\n\n");

    // A second accessor reaches the same RegistryFile through the key name in other case, and each
    // value below is asked for in another spelling.
    TIniReg other(QStringLiteral("SETTINGS"), file);
    EXPECT_EQ(other.ReadString(QStringLiteral("mainlogdir"), {}), QStringLiteral("C:\\qk \"logging\"\\"));
    EXPECT_EQ(other.ReadInteger(QStringLiteral("reportinterval"), 0), 900);
    EXPECT_EQ(other.ReadInteger(QStringLiteral("GMTOFFSET"), 0), -5);
    EXPECT_TRUE(other.ReadBool(QStringLiteral("UseLogTime"), false));
    EXPECT_EQ(other.ReadFloat(QStringLiteral("ViewEnd"), 0), -1.0);
    EXPECT_EQ(other.ReadString(QStringLiteral("Note"), {}), QStringLiteral("two\nlines"));
    // A rewrite keeps the spelling the value was first written with.
    other.WriteInteger(QStringLiteral("REPORTINTERVAL"), 600);
    // The list still shows ReportInterval as first spelled after the write through REPORTINTERVAL,
    // and names keep the order they were first written in.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"MainLogDir", "ReportInterval", "GMTOffset", "UseLogTime", "ViewEnd", "Note"}));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ReportInterval"), 0), 600);
}

TEST_F(RegistryTest, KeyAndValueNamesMatchIgnoringCaseInEveryAlphabet) {
    // Site names come from folder names in any language: a key and a value
    // written in one spelling are found in another that differs only in
    // case, and names that differ otherwise stay apart.
    struct Case {
        QString written, asked;
        bool same;
    };
    // '@' and '[' sit one below 'A' and one above 'Z', and '`' and '{' sit one below 'a' and one
    // above 'z'. A fold that merely added or removed 0x20 would wrongly join these pairs. The
    // Greek, Cyrillic and umlaut cases need folding beyond ASCII, and u and ü must stay apart.
    const Case cases[] = {
        {QStringLiteral("Farm"), QStringLiteral("farm"), true},
        {QStringLiteral("farm 7"), QStringLiteral("FARM 7"), true},
        {QStringLiteral("Mixed_Case-1"), QStringLiteral("mIXED_cASE-1"), true},
        {QStringLiteral("Hof Müller"), QStringLiteral("HOF MÜLLER"), true},
        {QStringLiteral("ΣΤΑΒΛΟΣ"), QStringLiteral("σταβλος"), true},
        {QStringLiteral("Ферма"), QStringLiteral("ФЕРМА"), true},
        {QStringLiteral("Farm@"), QStringLiteral("Farm`"), false},  // neighbours of the capitals in ASCII
        {QStringLiteral("Farm["), QStringLiteral("Farm{"), false},
        {QStringLiteral("Hof Muller"), QStringLiteral("Hof Müller"), false},
    };
    // Each case uses its own store, so a key written by an earlier case cannot make a later one
    // match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString() + " / " + c.asked.toStdString());
        TempDir own;
        RegistryFile store(QString::fromStdString(own.file("registry.reg")));
        // The key and the value both carry the written spelling. The second accessor asks for both
        // in the other spelling, read-only.
        TIniReg(QStringLiteral("Sites\\") + c.written, store).WriteString(c.written, QStringLiteral("here"));
        TIniReg asked(QStringLiteral("Sites\\") + c.asked, store, TIniReg::kReadOnly);
        EXPECT_EQ(asked.ReadString(c.asked, QStringLiteral("absent")), c.same ? QStringLiteral("here") : QStringLiteral("absent"));
        // There is exactly one subkey under Sites, in the written spelling. This shows the
        // read-only lookup added no key, even when its name did not match.
        EXPECT_EQ(TIniReg(QStringLiteral("Sites"), store, TIniReg::kReadOnly).GetKeyNames(), QStringList{c.written});
    }
}

TEST_F(RegistryTest, AbsentValuesAndKeysReadAsTheDefaults) {
    TIniReg reg(QStringLiteral("Settings"), file);
    // A missing file, key or value makes every typed reader return the default it was given.
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("PrintLandscape"), true));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ReportInterval"), 900), 900);
    EXPECT_EQ(reg.ReadString(QStringLiteral("WendalExe"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("LastQKDDownload"), 0.0), 0.0);
}

TEST_F(RegistryTest, BinaryValuesOfAnyLengthRoundTripAndAreNotTakenForOtherTypes) {
    TIniReg reg(QStringLiteral("Bars"), file);
    QByteArray layout;
    // This builds 300 bytes from i*7 cut to char, so the values wrap past 255, and the length is
    // far from the eight bytes of a double.
    for (int i = 0; i < 300; ++i) layout.append(static_cast<char>(i * 7));
    reg.WriteBinary(QStringLiteral("Layout"), layout);
    reg.WriteBinary(QStringLiteral("Empty"), QByteArray());
    // A fresh accessor reads the value back, with the name in lower case.
    EXPECT_EQ(TIniReg(QStringLiteral("Bars"), file).ReadBinary(QStringLiteral("layout"), {}), layout);
    // An empty binary value exists, so it reads as empty bytes rather than the default "x". Only
    // an absent name gives the default.
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("Empty"), "x"), QByteArray());
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("Absent"), "default"), QByteArray("default"));
    // Binary data is not read as an integer, nor a dword as bytes; each mismatch throws
    // RegistryError.
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Layout"), 0), RegistryError);
    reg.WriteInteger(QStringLiteral("Number"), 1);
    EXPECT_THROW(reg.ReadBinary(QStringLiteral("Number"), {}), RegistryError);
}

TEST_F(RegistryTest, AValueOfAnotherTypeIsRefusedWithAClearError) {
    TIniReg reg(QStringLiteral("Settings"), file);
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("7"));
    reg.WriteInteger(QStringLiteral("Number"), 7);
    // A double is stored as binary data, as the hex line in the first test shows. That is why the
    // Float cases expect "binary data" in the message.
    reg.WriteFloat(QStringLiteral("Float"), 7.0);
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* stored;
    } cases[] = {
        {"Text", [&] { reg.ReadInteger(QStringLiteral("Text"), 0); }, "a string"},
        {"Text", [&] { reg.ReadBool(QStringLiteral("Text"), false); }, "a string"},
        {"Text", [&] { reg.ReadFloat(QStringLiteral("Text"), 0); }, "a string"},
        {"Number", [&] { reg.ReadString(QStringLiteral("Number"), {}); }, "a number"},
        {"Number", [&] { reg.ReadFloat(QStringLiteral("Number"), 0); }, "a number"},
        {"Float", [&] { reg.ReadInteger(QStringLiteral("Float"), 0); }, "binary data"},
        {"Float", [&] { reg.ReadString(QStringLiteral("Float"), {}); }, "binary data"},
    };
    // A read that returns instead of throwing counts as a failure. Each message must start with
    // the phrase and the quoted value name, and must name the stored type, the key and the file
    // path.
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << " was read as another type";
        } catch (const RegistryError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid data type for '%1'").arg(c.name))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.stored))) << e.what();
            // The file and the section it is in, to mend it by hand.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\\Settings in ") + path)) << e.what();
        }
    }
    // Binary data of another length is not a double either.
    file.Modify([](RegDocument& doc) {
        // Modify runs the lambda on the parsed document and writes the result. The path joins
        // kHive, Root() and the key name, as TIniReg forms it. Only four bytes are stored, where a
        // double needs eight.
        doc.SetValue(RegistryFile::kHive + "\\" + TIniReg::Root() + "Settings", RegValue::MakeBinary("Short", "abcd"));
    });
    EXPECT_THROW(reg.ReadFloat(QStringLiteral("Short"), 0), RegistryError);
}

TEST_F(RegistryTest, KeysAreCreatedListedAndDeletedWithEverythingBelow) {
    TIniReg sites(QStringLiteral("Sites"), file);
    // Constructing a writable accessor creates its key before any value is written, which is why
    // Demo1 is listed at once.
    TIniReg demo(QStringLiteral("Sites\\Demo1"), file);  // created empty at once
    EXPECT_EQ(sites.GetKeyNames(), QStringList{"Demo1"});
    TIniReg farm(QStringLiteral("Sites\\Farm2"), file);
    farm.WriteString(QStringLiteral("Path"), QStringLiteral("/data/"));
    // This adds a key two levels below Sites, so deleting Farm2 must also remove keys deeper down.
    TIniReg(QStringLiteral("Sites\\Farm2\\Extra"), file).WriteInteger(QStringLiteral("X"), 1);
    // Keys and values are listed apart: a value under Sites never shows up among the key names.
    sites.WriteString(QStringLiteral("OldSite"), QStringLiteral("c:\\old"));  // old layout: a value under Sites
    EXPECT_EQ(sites.GetKeyNames(), (QStringList{"Demo1", "Farm2"}));
    EXPECT_EQ(sites.GetValueNames(), QStringList{"OldSite"});

    // Deleting by a lower-case name removes Farm2 and Extra below it. farm then reads its default,
    // and the file text no longer mentions Extra.
    sites.DeleteKey(QStringLiteral("farm2"));
    EXPECT_EQ(sites.GetKeyNames(), QStringList{"Demo1"});
    EXPECT_EQ(farm.ReadString(QStringLiteral("Path"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_FALSE(ReadAll(path).contains(QStringLiteral("Extra")));
    // Deleting a value, again in other case, leaves the subkeys alone.
    sites.DeleteValue(QStringLiteral("OLDSITE"));
    EXPECT_FALSE(sites.ValueExists(QStringLiteral("OldSite")));
    EXPECT_EQ(sites.GetKeyNames(), QStringList{"Demo1"});
}

TEST_F(RegistryTest, NamesThatWouldBreakTheFileAreRefused) {
    TIniReg reg(QStringLiteral("Settings"), file);
    // A line break is refused in a value name, though in value data it is written as hex(1). A key
    // path with one is refused in the constructor already.
    EXPECT_THROW(reg.WriteString(QStringLiteral("Two\nLines"), QStringLiteral("x")), RegistryError);
    EXPECT_THROW(TIniReg(QStringLiteral("Sites\\Farm\nX"), file), RegistryError);
    // A quote in a value name is accepted, escaped in the file and still matched ignoring case
    // when read back.
    reg.WriteString(QStringLiteral("Quote\"d"), QStringLiteral("ok"));
    EXPECT_EQ(TIniReg(QStringLiteral("Settings"), file).ReadString(QStringLiteral("quote\"D"), {}), QStringLiteral("ok"));
}

TEST_F(RegistryTest, TwoAccessorsOnOneKeySeeEachOthersWritesAtOnce) {
    // Both accessors share one RegistryFile, so each one's write is seen by the other's next read,
    // with no reopening.
    TIniReg a(QStringLiteral("Settings"), file), b(QStringLiteral("Settings"), file);
    a.WriteString(QStringLiteral("SiteName"), QStringLiteral("Demo1"));
    EXPECT_EQ(b.ReadString(QStringLiteral("SiteName"), {}), QStringLiteral("Demo1"));
    b.WriteString(QStringLiteral("SiteName"), QStringLiteral("Farm2"));
    EXPECT_EQ(a.ReadString(QStringLiteral("SiteName"), {}), QStringLiteral("Farm2"));
}

TEST_F(RegistryTest, TheFileIsReadableByItsOwnerOnly) {
    TIniReg reg(QStringLiteral("Settings"), file);
    // After the first write, only the owner's read and write bits may be set.
    reg.WriteString(QStringLiteral("UserP"), QStringLiteral("secret"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file someone opened up is closed again at the next write.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    reg.WriteString(QStringLiteral("UserP"), QStringLiteral("secret2"));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, AFileWrittenByHandIsReadAndItsOtherValuesKept) {
    // The hand-written file uses CR LF ends and contains a comment line, a default value (@), a
    // multi-string hex(7), an expandable string hex(2), a hex list continued by a trailing
    // backslash, and a type name in capitals.
    dir.Write("faldmark/registry.reg",
              "REGEDIT4\r\n\r\n"
              "; written by hand\r\n"
              "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n"
              "@=\"default\"\r\n"
              "\"Paths\"=hex(7):61,00,62,00,00\r\n"
              "\"Expand\"=hex(2):25,54,4d,50,25,00\r\n"
              "\"Bytes\"=hex:00,00,00,00,\\\r\n  00,00,f0,3f\r\n"
              "\"Count\"=DWORD:0000000A\r\n");
    TIniReg reg(QStringLiteral("Settings"), file);
    // An empty value name reads the @ default value.
    EXPECT_EQ(reg.ReadString(QString(), {}), QStringLiteral("default"));
    // The hex(2) bytes are read as text without expanding the variable, and the closing 00 is
    // dropped.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Expand"), {}), QStringLiteral("%TMP%"));
    // The two hex lines join into eight bytes: the little-endian double 1.0, whose exponent bytes
    // are f0,3f.
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("Bytes"), 0), 1.0);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count"), 0), 10);
    // A multi-string value is not accepted as a plain string.
    EXPECT_THROW(reg.ReadString(QStringLiteral("Paths"), {}), RegistryError);

    // Rewriting one value must keep the other values' text byte for byte, CR LF included. 10 was
    // read from DWORD:0000000A, and 11 is written in lower case as dword:0000000b.
    reg.WriteInteger(QStringLiteral("Count"), 11);
    QString text = ReadAll(path);
    EXPECT_TRUE(text.contains(QStringLiteral("\"Paths\"=hex(7):61,00,62,00,00\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Count\"=dword:0000000b\r\n"))) << text.toStdString();
    EXPECT_EQ(reg.ReadFloat(QStringLiteral("Bytes"), 0), 1.0);
}

// Key paths written any way name one key; quoted names and texts are read
// with and without escapes.
TEST_F(RegistryTest, KeyPathsAreNormalizedAndQuotedTextsUnescaped) {
    const struct {
        const char* path;
        const char* normalized;
    } paths[] = {
        {"Software\\Faldmark", "Software\\Faldmark"},
        {"\\Software\\\\Faldmark\\", "Software\\Faldmark"},
        {"\\\\\\", ""},
        {"", ""},
        {"Software\\Vostrel Apps\\Faldmark\\\\Sites\\Farm", "Software\\Vostrel Apps\\Faldmark\\Sites\\Farm"},
    };
    // NormalizePath drops leading and trailing backslashes and collapses runs of them. So a path
    // made only of backslashes, or an empty one, becomes empty.
    for (const auto& c : paths)
        EXPECT_EQ(RegDocument::NormalizePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.normalized)) << c.path;

    // The key header has doubled and trailing backslashes and ends in lower-case north. The value
    // name and data use escaped quotes and backslashes, while the backslash before d has no escape
    // meaning and is kept as it stands.
    dir.Write("faldmark/registry.reg",
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\\\Software\\Vostrel Apps\\Faldmark\\Sites\\\\north\\]\n"
              "\"Path\"=\"/farms/\"\n"
              "\"Say \\\"hi\\\"\"=\"a \\\\ b \\\"c\\\" \\d\"\n");
    // North finds the normalised north key, and the key list keeps the file's own spelling.
    TIniReg north(QStringLiteral("Sites\\North"), file, TIniReg::kReadOnly);
    EXPECT_EQ(north.ReadString(QStringLiteral("Path"), {}), QStringLiteral("/farms/"));
    EXPECT_EQ(north.ReadString(QStringLiteral("say \"HI\""), {}), QStringLiteral("a \\ b \"c\" \\d"));
    EXPECT_EQ(TIniReg(QStringLiteral("Sites"), file, TIniReg::kReadOnly).GetKeyNames(), QStringList{"north"});
}

TEST_F(RegistryTest, ABrokenFileIsReportedWithItsLineAndNeverOverwritten) {
    const char* broken[] = {
        "[HKEY_CURRENT_USER\\Software]\n",                       // no header
        "REGEDIT4\n\"Loose\"=\"value\"\n",                         // value outside a key
        "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n\"A\"=dword:xyz\n",      // not a number
        "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n\"A\"=\"open\n",         // quote not closed
        "REGEDIT4\n[HKEY_CURRENT_USER\\X]\n\"A\"=qword:1\n",        // unknown type
    };
    // Each case overwrites the file. Read must throw with a message that names a line, and Modify
    // must throw as well and leave the broken bytes exactly as they were.
    for (const char* text : broken) {
        dir.Write("faldmark/registry.reg", text);
        try {
            file.Read();
            ADD_FAILURE() << "read: " << text;
        } catch (const RegistryError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("line"))) << e.what();
        }
        EXPECT_THROW(file.Modify([](RegDocument& doc) { doc.CreateKey("HKEY_CURRENT_USER\\Y"); }), RegistryError);
        EXPECT_EQ(ReadAll(path), QString::fromUtf8(text));
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtTheSameTimeLoseNothing) {
    // The key is created before the children fork, so both only add values to a key that exists.
    TIniReg(QStringLiteral("Settings"), file);
    constexpr int kWrites = 100;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    // Both children block on the pipe until every write end is closed; read then returns 0 and
    // they start together. A child whose read returns anything else exits with 3.
    for (int k = 0; k < 2; ++k) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            close(go[1]);
            if (read(go[0], &c, 1) != 0) _exit(3);  // both start when the pipe closes
            int rc = 0;
            // Any exception in a child becomes exit code 1, which the parent's status check
            // reports as a failure.
            try {
                TIniReg reg(QStringLiteral("Settings"), file);
                for (int i = 0; i < kWrites; ++i)
                    reg.WriteInteger(QStringLiteral("P%1_%2").arg(k).arg(i), i * 10 + k);
            } catch (...) {
                rc = 1;
            }
            _exit(rc);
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
    // There must be 200 names, each holding i*10+k; for example, P1_7 must hold 71. An update lost
    // by either process would show as a missing name or as -1.
    TIniReg reg(QStringLiteral("Settings"), file);
    EXPECT_EQ(reg.GetValueNames().size(), 2 * kWrites);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reg.ReadInteger(QStringLiteral("P%1_%2").arg(k).arg(i), -1), i * 10 + k);
}

TEST_F(RegistryTest, AWriterKilledHalfWayLeavesTheOldFileOrTheNewOne) {
    // 400 filler strings of 200 characters make the file over 80,000 bytes, which widens the
    // window in which a write can be cut off.
    constexpr int kFiller = 400;
    {
        TIniReg reg(QStringLiteral("Settings"), file);
        file.Modify([&](RegDocument& doc) {
            for (int i = 0; i < kFiller; ++i)
                doc.SetValue(RegistryFile::kHive + "\\" + reg.KeyPath(),
                             RegValue::MakeString(QStringLiteral("Filler%1").arg(i), QString(200, u'x')));
        });
    }
    // A fixed seed makes the kill times repeat from run to run.
    std::mt19937 random(12345);
    int lastCounter = -1;
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                TIniReg reg(QStringLiteral("Settings"), file);
                // The child writes an endlessly rising counter, starting past the last value the
                // parent saw, until it is killed.
                for (int j = lastCounter + 1;; ++j) reg.WriteInteger(QStringLiteral("Counter"), j);
            } catch (...) {
            }
            _exit(1);
        }
        // The child is killed after a random 2 to 30 ms, so the kill lands at varying points of a
        // write.
        usleep(std::uniform_int_distribution<int>(2000, 30000)(random));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        // Read throws on a damaged file, so a partly written file that had replaced the old one
        // would fail here.
        RegDocument doc = *file.Read();  // never a broken file
        TIniReg reg(QStringLiteral("Settings"), file);
        bool hasCounter = reg.ValueExists(QStringLiteral("Counter"));
        // Every filler value survives each kill. Counter is either absent, because no write
        // finished before the first kill, or present exactly once.
        EXPECT_EQ(reg.GetValueNames().size(), kFiller + (hasCounter ? 1 : 0));
        int counter = reg.ReadInteger(QStringLiteral("Counter"), -1);
        // Counter never goes back: the file on disk is always one whole version, earlier or later.
        EXPECT_GE(counter, lastCounter);
        lastCounter = counter;
    }
    // The next writer clears what the killed ones left behind.
    TIniReg(QStringLiteral("Settings"), file).WriteInteger(QStringLiteral("Counter"), 0);
    // Only the store and its lock remain, so nothing else a killed writer created has outlived the
    // last write.
    QStringList left = QDir(QString::fromStdString(dir.file("faldmark"))).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"registry.reg", "registry.reg.lock"}));
}

TEST_F(RegistryTest, ADamagedLineIsNamedByFileLineAndKeyButItsDataNeverQuoted) {
    const QString settings = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings");
    struct Case {
        const char* line;
        const char* valueNamed;  // empty when the line names no value
    } cases[] = {
        {"UserP=hunter2", ""},
        {"\"UserP\"=hunter2", "UserP"},
        {"\"UserP\"=dword:hunter2", "UserP"},
        {"\"UserP\"=hex:hu,nt,er,2", "UserP"},
        {"\"UserP\"=hex(9)hunter2", "UserP"},
        {"\"UserP\"=\"hunter2", "UserP"},
    };
    for (const Case& c : cases) {
        dir.Write("faldmark/registry.reg", "REGEDIT4\n\n[" + settings.toStdString() + "]\n\"MainLogDir\"=\"/data/\"\n" +
                                               c.line + "\n");
        try {
            file.Read();
            ADD_FAILURE() << "read: " << c.line;
        } catch (const RegistryError& e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.contains(path)) << e.what();
            EXPECT_TRUE(m.contains(QStringLiteral("line 5"))) << e.what();
            EXPECT_TRUE(m.contains(u'[' + settings + u']')) << e.what();
            if (*c.valueNamed) {
                EXPECT_TRUE(m.contains(QStringLiteral("value \"UserP\""))) << e.what();
            }
            EXPECT_FALSE(m.contains(QStringLiteral("hunter")) || m.contains(QStringLiteral("hu,nt"))) << e.what();
        }
    }
}

TEST_F(RegistryTest, ReadingAMissingFileCreatesNothingAndAChangeThatChangesNothingWritesNothing) {
    // A read-only accessor on a missing file reports no keys and returns the default.
    const TIniReg reader(QStringLiteral("Sites"), file, TIniReg::kReadOnly);
    EXPECT_TRUE(reader.GetKeyNames().isEmpty());
    EXPECT_EQ(reader.ReadString(QStringLiteral("Path"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));  // not even the folder, nor a lock

    // After this write, writing the same value under another spelling and opening an accessor on
    // an existing key must both leave the file's inode unchanged. A replaced file would get a new
    // one.
    TIniReg reg(QStringLiteral("Settings"), file);
    reg.WriteString(QStringLiteral("SiteName"), QStringLiteral("Demo1"));
    struct stat before, after;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    reg.WriteString(QStringLiteral("sitename"), QStringLiteral("Demo1"));  // the same value again
    TIniReg again(QStringLiteral("Settings"), file);                       // the key exists
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
}

TEST_F(RegistryTest, AnotherProcesssChangeIsSeenThroughTheCache) {
    TIniReg reg(QStringLiteral("Settings"), file);
    reg.WriteString(QStringLiteral("SiteName"), QStringLiteral("a"));
    for (const char* next : {"b", "c", "d"}) {
        // This read fills the accessor's cache. Each child then writes a one-letter value, as long
        // as the old one, from its own process.
        ASSERT_EQ(reg.ReadString(QStringLiteral("SiteName"), {}).size(), 1);  // cached now
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                TIniReg(QStringLiteral("Settings"), file).WriteString(QStringLiteral("SiteName"), next);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The same size, written at once: only the file's identity tells.
        EXPECT_EQ(reg.ReadString(QStringLiteral("SiteName"), {}), QString::fromLatin1(next));
    }
}

TEST_F(RegistryTest, ABatchIsOneLockedReadModifyWriteThatLosesNoOtherWriter) {
    TIniReg(QStringLiteral("Settings"), file).WriteString(QStringLiteral("Before"), QStringLiteral("1"));
    // onDisk keeps the file text from before the batch, to prove nothing reaches the file until
    // the commit.
    const QString onDisk = ReadAll(path);
    // Another process that writes while the batch runs; started before the
    // batch so that it shares none of its state.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The child waits on the pipe and only starts writing once the parent closes it, inside the
    // batch.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c;
        close(go[1]);
        if (read(go[0], &c, 1) != 0) _exit(3);
        try {
            TIniReg(QStringLiteral("Settings"), file).WriteInteger(QStringLiteral("Other"), 3);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    close(go[0]);
    {
        // While the batch is open, writes and key creation in this process stay out of the file
        // but are seen by this process's reads.
        RegistryBatch batch(file);
        TIniReg reg(QStringLiteral("Settings"), file);
        reg.WriteInteger(QStringLiteral("A"), 1);
        {
            // A batch opened inside another joins it, and its Commit writes nothing to the file.
            RegistryBatch inner(file);
            reg.WriteInteger(QStringLiteral("B"), 2);
            inner.Commit();  // the outer batch writes
        }
        TIniReg(QStringLiteral("Sites\\Farm1"), file).WriteString(QStringLiteral("Path"), QStringLiteral("/data/"));
        EXPECT_EQ(ReadAll(path), onDisk);  // nothing written yet
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("B"), 0), 2);  // but this process sees its changes
        EXPECT_EQ(TIniReg(QStringLiteral("Sites"), file).GetKeyNames(), QStringList{"Farm1"});

        // Once the pipe closes the child runs, yet 0.2 s later it has not exited: it is held back
        // while the batch is open.
        close(go[1]);  // the other writer starts and waits for the lock
        usleep(200000);
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
        // Commit writes all of the batch's changes at once; after it the child can finish and add
        // Other.
        batch.Commit();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The final file holds the value written before the batch, the batch's three changes and the
    // child's value, so neither writer lost the other's work.
    TIniReg reg(QStringLiteral("Settings"), file);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Before"), {}), QStringLiteral("1"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("A"), 0), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("B"), 0), 2);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Other"), 0), 3);
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\Farm1"), file).ReadString(QStringLiteral("Path"), {}),
              QStringLiteral("/data/"));
}
