// faldmark-cli as a script runs it: output on stdout, messages on stderr,
// and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "clirun.h"
#include "platform/encr.h"
#include "tempdir.h"

// The Site.INI here has a capitalised name, CRLF line endings and a quoted data-source folder, and
// the listing must still succeed with an empty stderr, even though no 123.ste exists beside it.
TEST(Cli, SeriesListsTheDemoCsvThroughTheLogManager) {
    TempDir dir;
    // DS1 holds four comma-separated fields: the demo CSV folder, the pattern *.csv, an empty
    // field and the type csv.
    dir.Write("farm/Site.INI", std::string("[Site]\r\nProcID=123\r\n[DataSources]\r\nDS1=\"") + DEMO_CSV_DIR +
                                   "\",*.csv,,csv\r\n");
    // dir.path() ends in a slash, since names are appended to it directly, and the single quotes
    // keep the path one word on the command line.
    CliRun r = Cli(dir, "series '" + dir.path() + "farm'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Names containing a space come out double-quoted and names without one stay bare; every
    // series here has type N.
    EXPECT_EQ(r.out,
              "index,name,id,type\n"
              "0,\"INSIDE TEMP\",\"Inside Temp\",N\n"
              "1,RH,RH,N\n"
              "2,\"FAN 1\",\"Fan 1\",N\n"
              "3,\"OUTSIDE TEMP\",\"Outside Temp\",N\n");
}

// One good data-source line and two bad ones: the good line's series is still listed on stdout,
// while each bad line gets its own stderr message and the status becomes 1.
TEST(Cli, ABadDataSourceLineGoesToStderrWithAFailingStatus) {
    TempDir dir;
    dir.Write("farm/a.csv", "Date,Time,T\n2025-03-01,00:00,1\n");
    // With DS1's folder field empty, the series T is still found in a.csv beside site.ini. DS2 is
    // refused for its *.log extension and DS3 for having three fields instead of four.
    dir.Write("farm/site.ini", "[DataSources]\nDS1=,*.csv,,csv\nDS2=,*.log,,csv\nDS3=only,three,fields\n");
    CliRun r = Cli(dir, "series " + dir.path() + "farm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "index,name,id,type\n0,T,T,N\n");
    EXPECT_EQ(r.err,
              "Datasource Error - Invalid Extension : *.log\n"
              "Datasource Error - ini file error : only,three,fields\n");
}

TEST(Cli, MissingSitesAndWrongUseAreRefused) {
    TempDir dir;
    dir.Write("empty/readme.txt", "");
    dir.Write("nosource/site.ini", "[Site]\nProcID=77\n");
    // The table shows the split of statuses: 1 when the site or its data is at fault, 2 for wrong
    // use of the command line.
    struct Case {
        std::string args;
        int status;
        std::string err;  // the start of stderr
    } cases[] = {
        {"series " + dir.path() + "nothere", 1, "faldmark-cli: No site folder " + dir.path() + "nothere/"},
        {"series " + dir.path() + "empty", 1, "faldmark-cli: No site.ini file found in " + dir.path() + "empty/"},
        {"series " + dir.path() + "nosource", 1,
         "Datasource Error - Site file not found : " + dir.path() + "nosource/77.ste\n"
         "faldmark-cli: No series in the data sources of " + dir.path() + "nosource/"},
        {"series", 2, "faldmark-cli: series needs one SITEFOLDER"},
        {"", 2, "faldmark-cli: no command given"},
        {"frobnicate", 2, "faldmark-cli: unknown command frobnicate"},
        {"--bogus series x", 2, "faldmark-cli: unknown option --bogus"},
    };
    // Only the start of stderr is compared, because some of the messages go on past the part
    // checked.
    for (const Case& c : cases) {
        CliRun r = Cli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    }
}

// home/.keep only makes the home folder exist; the expected Demo1 folder lies under it, and the
// sites command must actually create that folder, not merely list it.
TEST(Cli, SitesOnAFreshSettingsFileListsDemo1) {
    TempDir dir;
    dir.Write("home/.keep", "");
    CliRun r = Cli(dir, "sites", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\nDemo1," + dir.path() + "home/Faldmark/Data/Demo1/,1dmo,no,no\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "home/Faldmark/Data/Demo1"));
    // Any argument after sites is wrong use, status 2.
    EXPECT_EQ(Cli(dir, "sites extra", true).status, 2);
}

TEST(Cli, ImportAStartUpFileThenListItsSites) {
    TempDir dir;
    dir.Write("home/.keep", "");
    // MainLogDir points at farms, so an imported site named north is looked for in farms/north/.
    dir.Write("registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n\"MainLogDir\"=\"" +
                  dir.path() + "farms\"\n");
    dir.Write("farms/north/site.ini", "[Site]\nProcID=44\n");
    dir.Write("farms/north/44.ste", "x");
    // The decrypted start-up file is built as fixed-size fields laid end to end.
    QByteArray plain;
    // Each field is a length byte, then the text, then zeros up to size, which counts the length
    // byte: "north" in 16 gives byte 5, five letters and ten zeros.
    auto shortString = [&](const QByteArray& text, int size) {
        QByteArray field(1, static_cast<char>(text.size()));
        field += text;
        field.resize(size, '\0');
        plain += field;
    };
    shortString("grower", 21);
    // This second field's text must never reach the output, as checked after the import.
    shortString("very secret", 16);
    shortString("north", 16);
    shortString("4nth", 6);
    // A four-byte little-endian 5, reported by the import as "server 5".
    plain += QByteArray("\x05\0\0\0", 4);
    // The import succeeds, so this is the password the program reads start-up files with; the
    // wrong-password case below uses another one.
    faldmark::TCrypt("pazutkenoc38f").EncryptFile(plain, QString::fromStdString(dir.file("qkinit.dat")));

    CliRun r = Cli(dir, "import " + dir.file("qkinit.dat"), true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "user grower, 1 sites\n  north (SiteID 4nth, server 5)\n");
    EXPECT_EQ(r.out.find("very secret"), std::string::npos);
    // A successful import removes the start-up file it read; refused imports below leave their
    // input in place.
    EXPECT_FALSE(std::filesystem::exists(dir.file("qkinit.dat")));

    r = Cli(dir, "sites", true);
    EXPECT_EQ(r.status, 0) << r.err;
    // The registered site is shown capitalised as North, with its folder taken as MainLogDir
    // joined with the site name.
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\nNorth," + dir.path() + "farms/north/,4nth,yes,no\n");
}

TEST(Cli, DecryptAndImportRefuseBadFiles) {
    TempDir dir;
    dir.Write("home/.keep", "");
    // The explicit length of 20 keeps the embedded zero bytes, which a plain C-string constructor
    // would cut off.
    const std::string known = dir.Write("status.dat", std::string("\xf2\x3d\xf8\xb5\x88\x60\x52\x16\xc8\x05\xc7\x8b"
                                                                  "\xb6\xbb\x09\x36\x0c\x00\x00\x00", 20));
    CliRun r = Cli(dir, "decrypt " + known + " " + dir.file("plain.txt"), true);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir.file("plain.txt"));
    std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(plain, "STATUS,2,key");

    const std::string shortFile = dir.Write("short.dat", "abc");
    // The length byte 0x17 is 23, the length of the signature text that follows; \x02.. is then a
    // two-character name, which the import refuses as not a plain name.
    const std::string site = dir.Write("qksitedata.dat", std::string("\x17") + "Faldmark Data Structure" +
                                                             std::string(7, '\0') + std::string("\x02..") +
                                                             std::string(30, '\0'));
    struct Case {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"decrypt " + shortFile + " " + dir.file("out.txt"), 1,
         "faldmark-cli: Crypt error: zero filesize - " + shortFile + " holds 3 bytes, too few for a protected file"},
        {"decrypt --password", 2, "faldmark-cli: --password needs a value"},
        {"decrypt a", 2, "faldmark-cli: decrypt needs IN and OUT"},
        {"import " + site, 1, "faldmark-cli: Cannot import " + site + ": The site name \"..\" is not a plain name"},
        {"import " + dir.file("none.dat"), 1, "faldmark-cli: No file " + dir.file("none.dat")},
        {"import", 2, "faldmark-cli: import needs one FILE"},
    };
    for (const Case& c : cases) {
        r = Cli(dir, c.args, true);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args << ": " << r.err;
    }
    // The failed decrypt created no output file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
    // A refused import keeps its input, unlike a successful one.
    EXPECT_TRUE(std::filesystem::exists(site));
    // With the right password given, the same file reads.
    r = Cli(dir, "decrypt --password tobnaqelfrum " + known + " " + dir.file("again.txt"), true);
    EXPECT_EQ(r.status, 0) << r.err;
}

// No failure of a protected file or a package is a bare number: each says
// in words what is wrong with which file, keeping the provider's code.
TEST(Cli, CryptoAndPackageFailuresSayWhatIsWrongWithWhichFile) {
    TempDir dir;
    dir.Write("home/.keep", "");
    // Thirteen is not a multiple of 8. The message counts 13 encrypted bytes, so the four trailing
    // bytes are not counted among them.
    const std::string blocks = dir.Write("blocks.dat", std::string(13, 'x') + std::string("\x05\0\0\0", 4));
    const std::string text = dir.Write("notes.txt", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n");
    // This differs from the signature only in its last letter; the name, zeros and padding follow
    // the same layout as the package above.
    const std::string damaged = std::string("\x17") + "Faldmark Data Structurf" + std::string(7, '\0') +
                                std::string("\x04" "barn", 5) + std::string(16, '\0') + std::string(7, '\0') +
                                std::string(4, '\0');
    // The same bytes under two names: qksitedata.dat gets the shorter message about the package
    // signature alone, while any other name gets the message covering both checks.
    const std::string namedPackage = dir.Write("qksitedata.dat", damaged);
    const std::string otherName = dir.Write("barn-package.dat", damaged);
    // A start-up file made with another password than the program's.
    QByteArray init(1, '\x06');
    init += "grower";
    init.resize(21, '\0');
    init += QByteArray(16, '\0');
    // Laid out like a start-up file's opening fields, but encrypted with a password other than the
    // program's, so decrypting yields nonsense.
    faldmark::TCrypt("another password").EncryptFile(init, QString::fromStdString(dir.file("qkinit.dat")));

    // The start shared by both messages that reject a file as neither kind.
    const std::string unsupported =
        "Unsupported file type: it is no site data package (it does not start with the signature "
        "\"Faldmark Data Structure\") and no protected start-up file (";
    struct Case {
        std::string args;
        std::string err;  // the start of the message
    } cases[] = {
        {"decrypt " + blocks + " " + dir.file("out.txt"),
         "faldmark-cli: Crypt error 2148073476: " + blocks +
             " is damaged or is not a protected file: its 13 encrypted bytes are not whole 8-byte cipher blocks\n"},
        {"import " + text, "faldmark-cli: Cannot import " + text + ": " + unsupported + "Crypt error 2148073476: " +
                               text + " is damaged or is not a protected file: its "},
        {"import " + namedPackage,
         "faldmark-cli: Cannot import " + namedPackage +
             ": Unsupported file type: no site data package, it does not start with the signature "
             "\"Faldmark Data Structure\"\n"},
        {"import " + otherName, "faldmark-cli: Cannot import " + otherName + ": " + unsupported},
        {"import " + dir.file("qkinit.dat"),
         "faldmark-cli: Cannot import " + dir.file("qkinit.dat") +
             ": The start-up file decrypts to nonsense, so the password (setting InitFilePassword) is probably "
             "wrong: "},
    };
    for (const Case& c : cases) {
        CliRun r = Cli(dir, c.args, true);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args << ": " << r.err;
    }
    // No refused input is deleted, whatever the reason it was refused.
    for (const std::string& kept : {namedPackage, otherName, dir.file("qkinit.dat"), text})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.txt")));
}

// A password on the command line stands in the process list; from a file
// or standard input it does not.
TEST(Cli, DecryptReadsItsPasswordFromAFileOrStandardInput) {
    TempDir dir;
    dir.Write("home/.keep", "");
    const std::string file = dir.file("status.dat");
    faldmark::TCrypt("my secret").EncryptFile("STATUS,2,key", QString::fromStdString(file));
    // Only the first line counts, with its trailing LF or CRLF removed; the second line of the
    // CRLF file is ignored.
    const std::string withNewline = dir.Write("password.txt", "my secret\n");
    const std::string withCrLf = dir.Write("password-crlf.txt", "my secret\r\nsecond line\r\n");
    const std::string empty = dir.Write("empty.txt", "");
    struct Case {
        std::string how;
        int status;
        std::string err;
    } cases[] = {
        {"--password-file " + withNewline, 0, ""},
        {"--password-file " + withCrLf, 0, ""},
        {"--password - < " + withNewline, 0, ""},
        {"--password-file " + empty, 1, "faldmark-cli: No password in the first line of " + empty + "\n"},
        {"--password-file " + dir.file("none.txt"), 1,
         "faldmark-cli: Cannot read the password from " + dir.file("none.txt") + ": "},
        {"--password x --password-file " + withNewline, 2, "faldmark-cli: give --password or --password-file, not both\n"},
    };
    for (const Case& c : cases) {
        // Removed before each case so that the existence check after a failing case reflects that
        // case alone.
        std::filesystem::remove(dir.file("plain.txt"));
        // The redirection, when there is one, comes last on the line.
        std::string how = c.how, input;
        // A redirection is split off here and appended after the output path, so that "--password
        // -" reads the password from standard input.
        if (const size_t lt = how.find(" < "); lt != std::string::npos) {
            input = how.substr(lt);
            how = how.substr(0, lt);
        }
        CliRun r = Cli(dir, "decrypt " + how + " " + file + " " + dir.file("plain.txt") + input, true);
        EXPECT_EQ(r.status, c.status) << c.how << ": " << r.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.how << ": " << r.err;
        if (c.status == 0) {
            std::ifstream in(dir.file("plain.txt"));
            std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(plain, "STATUS,2,key") << c.how;
        } else {
            // A refused password writes no output file.
            EXPECT_FALSE(std::filesystem::exists(dir.file("plain.txt"))) << c.how;
        }
    }
}

// A site whose folder is away keeps its registration and is left out with
// a message; a registration of the old layout that cannot be converted
// lists nothing and fails.
TEST(Cli, SitesKeepsASiteWhoseFolderIsMissingAndFailsAfterAFailedConversion) {
    TempDir dir;
    dir.Write("home/.keep", "");
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\north]\n";
    // The site folder is Path joined with the site name, so share/north/ is expected, and that
    // folder does not exist yet.
    dir.Write("registry.reg", "REGEDIT4\n\n" + key + "\"Path\"=\"" + dir.path() + "share/\"\n\"SiteID\"=\"4nth\"\n" +
                                  "\"ServerIndex\"=dword:00000003\n");
    // A missing folder is not an error: status 0, a header without rows, and the explanation on
    // stderr.
    CliRun r = Cli(dir, "sites", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\n");
    EXPECT_EQ(r.err, "Site north is not listed: its folder " + dir.path() +
                         "share/north/ does not exist (a disk or network share that is not mounted?).  Its "
                         "registration is kept; the site is listed again once the folder is back.\n");
    // Once the folder exists, the kept registration lists the site again without any
    // re-registration.
    std::filesystem::create_directories(dir.path() + "share/north");
    r = Cli(dir, "sites", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\nNorth," + dir.path() + "share/north/,4nth,no,no\n");

    // A value set directly under Sites, rather than a subkey per site, is the old layout whose
    // conversion fails here.
    dir.Write("registry.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites]\n"
                              "\"broken\"=dword:00000001\n");
    r = Cli(dir, "sites", true);
    // After a failed conversion nothing is printed, not even the header.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Faldmark error occurred while converting registry site entries to version 2 format\n");
}
