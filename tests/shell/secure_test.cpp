// Stored credentials and the packages a new installation or site arrives
// with: qkinit.dat (protected) and qksitedata.dat.  Fixtures are made here
// byte by byte and protected with the file cipher's encrypter.
#include "shell/secure.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/inireg.h"
#include "packagebytes.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "platform/encr.h"
#include "sites/sites.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

class SecureTest : public ::testing::Test {
protected:
    // The registry file lives in the temporary folder, and the three program folders are made
    // under it. Each test therefore starts with no settings, no sites and empty folders. The error
    // log is installed process-wide so the refusals below can be checked in it.
    SecureTest() : registry(Q(dir.file("registry.reg"))) {
        folders.MainLogDir = Q(dir.path() + "logs/");
        folders.DropFolder = Q(dir.path() + "drop/");
        folders.ProgramFolder = Q(dir.path() + "program/");
        for (const char* d : {"logs", "drop", "program"}) std::filesystem::create_directories(dir.path() + d);
        SetErrorLog(&log);
    }
    // Unhooks the process-wide error log before the fixture's own log is destroyed, so no later
    // code writes through a dangling pointer.
    ~SecureTest() override { SetErrorLog(nullptr); }

    std::string InitFile() const { return dir.path() + "program/qkinit.dat"; }
    // Protects the plain package with the given password and writes it where TSecure looks for its
    // start-up file. The default password is the one InitFilePassword returns when no setting
    // overrides it.
    void WriteInitFile(const QByteArray& plain, const QByteArray& password = "pazutkenoc38f") {
        TCrypt(password).EncryptFile(plain, Q(InitFile()));
    }
    // Each site is a subsection under "Sites", so a name given here reaches the same key the code
    // under test writes.
    TIniReg Site(const QString& name) const { return TIniReg(QStringLiteral("Sites\\") + name, registry); }
    TIniReg Settings() const { return TIniReg(QStringLiteral("Settings"), registry); }
    // True once any site has been registered; the refusal tests use its absence to show that
    // nothing was registered.
    bool SitesKeyExists() const {
        return registry.Read()->KeyExists(TIniReg::SectionOf(QStringLiteral("Sites")));
    }

    // Must stay declared first: members are built in declaration order, and registry and log both
    // take their paths from dir.
    TempDir dir;
    RegistryFile registry;
    TProgramFolders folders;
    RecordingScreen screen;
    TErrorLog log{Q(dir.file("QKErrLog.txt"))};
};

}  // namespace

// With no start-up file and no stored settings, the credentials and both file passwords fall back
// to built-in defaults.
TEST_F(SecureTest, CredentialsDefaultToTheDemoUser) {
    TSecure secure(folders, registry);
    EXPECT_EQ(secure.UserN, "DemoUser");
    EXPECT_EQ(secure.UserP, "wabeskint");
    EXPECT_EQ(InitFilePassword(registry), "pazutkenoc38f");
    EXPECT_EQ(ServerFilePassword(registry), "tobnaqelfrum");
    // A FilePassword setting takes the place of the built-in server file password.
    Settings().WriteString("FilePassword", "other");
    EXPECT_EQ(ServerFilePassword(registry), "other");
}

TEST_F(SecureTest, AStartUpFileRegistersItsSitesAndCredentialsAndIsConsumed) {
    // A site already registered keeps its Path; its folder is made there.
    const QString elsewhere = Q(dir.path() + "elsewhere/");
    Site("kept").WriteString("Path", elsewhere);
    // The package is a head carrying the credentials, then one record per site (name, SiteID,
    // ServerIndex), then a trailing byte. "kept" is given ServerIndex -1 to show that negative
    // values are stored as they are.
    WriteInitFile(InitHead() + InitSite("newsite", "2new", 3) + InitSite("kept", "3kpt", -1) + "\x01");

    TSecure secure(folders, registry);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join("\n").toStdString();
    EXPECT_EQ(secure.UserN, "farmer");
    EXPECT_EQ(secure.UserP, "s3cret");
    EXPECT_EQ(Settings().ReadString("UserN", {}), "farmer");
    EXPECT_EQ(Settings().ReadString("UserP", {}), "s3cret");
    // A site not registered before gets the main log folder as its Path.
    EXPECT_EQ(Site("newsite").ReadString("Path", {}), folders.MainLogDir);
    EXPECT_EQ(Site("newsite").ReadString("SiteID", {}), "2new");
    EXPECT_EQ(Site("newsite").ReadInteger("ServerIndex", 0), 3);
    // The site registered beforehand keeps its own Path, and its SiteID and ServerIndex take the
    // package's values.
    EXPECT_EQ(Site("kept").ReadString("Path", {}), elsewhere);
    EXPECT_EQ(Site("kept").ReadString("SiteID", {}), "3kpt");
    EXPECT_EQ(Site("kept").ReadInteger("ServerIndex", 0), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/newsite"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "elsewhere/kept"));
    // A package that was applied in full is deleted so it is not applied again.
    EXPECT_FALSE(Exists(InitFile()));

    // The sites are there for the site list; the next start reads the stored
    // credentials.
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 2u);
    // "kept" comes first in the loaded list and shows with a capital; the second entry is the new
    // site.
    EXPECT_EQ(sites[0]->DisplayName(), "Kept");
    EXPECT_EQ(sites[1]->SiteID, "2new");
    // A second start without a package reads the credentials that the first start stored.
    TSecure again(folders, registry);
    EXPECT_EQ(again.UserP, "s3cret");
}

// A head with no site records writes only the two credential settings and leaves the Sites key
// uncreated.
TEST_F(SecureTest, AStartUpFileWithoutSitesOnlySetsTheCredentials) {
    WriteInitFile(InitHead("anna", "pw"));
    TSecure secure(folders, registry);
    EXPECT_EQ(secure.UserN, "anna");
    EXPECT_EQ(Settings().ReadString("UserP", {}), "pw");
    EXPECT_FALSE(SitesKeyExists());
    EXPECT_FALSE(Exists(InitFile()));
}

// The start-up file is decrypted with the InitFilePassword setting when one is present. A file
// protected with "newer" could not be read with the default password.
TEST_F(SecureTest, TheStartUpFilePasswordIsASetting) {
    Settings().WriteString("InitFilePassword", "newer");
    WriteInitFile(InitHead("anna", "pw"), "newer");
    TSecure secure(folders, registry);
    EXPECT_EQ(secure.UserN, "anna");
    EXPECT_FALSE(Exists(InitFile()));
}

// Each bad package must give exactly one message and write nothing. It must leave the file
// untouched, keep the default credentials and must not quote the password. Names in the message
// appear escaped, as \n or \t, never as raw newlines or tabs.
TEST_F(SecureTest, ABadStartUpFileIsRefusedWholeAndStaysForTheNextStart) {
    struct Case {
        const char* what;
        QByteArray plain;
        QByteArray reason;
        bool raw = false;  // written as it is, not protected
    } cases[] = {
        {"too short", InitHead().left(30), "The password runs past the end of the package (16 bytes needed at byte 21, 9 left)"},
        {"user name too long", Short("farmer", 21, 21) + Short("pw", 16),
         "The user name is 21 characters long, more than the 20 its field holds"},
        {"password too long", Short("farmer", 21) + Short("pw", 16, 16),
         "The password is 16 characters long, more than the 15 its field holds"},
        {"record past the end", InitHead() + InitSite("a", "1a", 0) + QByteArray(10, 'x'),
         "Site record 2 runs past the end of the package (26 bytes needed at byte 63, 10 left)"},
        {"site name ..", InitHead() + InitSite("a", "1a", 0) + InitSite("..", "1b", 0),
         "Site record 2: the site name \"..\" is not a plain name"},
        {"site name with /", InitHead() + InitSite("../../etc", "1b", 0),
         "Site record 1: the site name \"../../etc\" is not a plain name"},
        {"site name with \\", InitHead() + InitSite("a\\b", "1b", 0),
         "Site record 1: the site name \"a\\b\" is not a plain name"},
        {"empty site name", InitHead() + InitSite("", "1b", 0), "Site record 1: the site name \"\" is not a plain name"},
        {"SiteID with /", InitHead() + InitSite("a", "x/y", 0), "Site record 1: the SiteID \"x/y\" is not a plain name"},
        // A newline in a key name would break the settings file; a tab makes
        // a folder no one finds.
        {"site name with a newline", InitHead() + InitSite("a", "1a", 0) + InitSite("farm\n1", "1b", 0),
         "The start-up file is damaged: Site record 2: the site name \"farm\\n1\" is not a plain name (no \"/\" or "
         "\"\\\", no control characters, not \".\" or \"..\")"},
        {"site name with a tab", InitHead() + InitSite("farm\t1", "1b", 0),
         "Site record 1: the site name \"farm\\t1\" is not a plain name"},
        {"SiteID with a newline", InitHead() + InitSite("a", "1\n", 0),
         "Site record 1: the SiteID \"1\\n\" is not a plain name"},
        {"3 bytes", "abc", "Crypt error (mem): zero filesize - " + QByteArray::fromStdString(InitFile()) +
                               " holds 3 bytes, too few for a protected file", true},
        {"not whole blocks", QByteArray(13, 'x') + Int32(5),
         "Crypt error 2148073476: " + QByteArray::fromStdString(InitFile()) +
             " is damaged or is not a protected file: its 13 encrypted bytes are not whole 8-byte cipher blocks",
         true},
        {"length beyond the content", TCrypt("pazutkenoc38f").EncryptToProtected(InitHead()).chopped(4) + Int32(400),
         "Crypt error: " + QByteArray::fromStdString(InitFile()) +
             " is damaged: it gives its content as 400 bytes long, but it decrypts to 37 bytes",
         true},
        {"another password", TCrypt("not the one").EncryptToProtected(InitHead() + InitSite("a", "1a", 0)),
         "The start-up file decrypts to nonsense, so the password (setting InitFilePassword) is probably wrong: ", true},
    };
    for (const Case& c : cases) {
        // Cleared so that each case counts only its own message.
        screen.messages.clear();
        if (c.raw) {
            dir.Write("program/qkinit.dat", c.plain.toStdString());
        } else {
            WriteInitFile(c.plain);
        }
        // Snapshot taken so the check further down can prove the refused package was neither
        // changed nor deleted.
        const std::string before = ReadBytes(InitFile());
        TSecure secure(folders, registry);
        ASSERT_EQ(screen.messages.size(), 1) << c.what;
        const QString message = screen.messages[0];
        EXPECT_TRUE(message.startsWith("Error occurred during processing initialization file" + Q(InitFile()) + " - "))
            << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << c.what << ": " << message.toStdString();
        // "s3cret" is the password InitHead() carries by default, as the successful test shows.
        EXPECT_FALSE(message.contains("s3cret")) << c.what;
        EXPECT_FALSE(message.contains(u'\n') || message.contains(u'\t')) << c.what;
        // Nothing written, the package left in place.
        EXPECT_EQ(ReadBytes(InitFile()), before) << c.what;
        EXPECT_EQ(secure.UserN, "DemoUser") << c.what;
        EXPECT_FALSE(Settings().ValueExists("UserP")) << c.what;
        EXPECT_FALSE(SitesKeyExists()) << c.what;
        // Several cases put a valid site "a" before the bad record. Its folder must not exist,
        // which shows that validation finishes before anything is made.
        EXPECT_FALSE(Exists(dir.path() + "logs/a")) << c.what;
    }
    // Logged too, and never with the password.
    ASSERT_FALSE(log.Lines().isEmpty());
    // The last logged line is the refusal from the final case, written at abort level.
    EXPECT_TRUE(log.Lines().last().startsWith("[] {Abort} Error occurred during processing initialization file"));
    for (const QString& line : log.Lines()) EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

// A site data package is a signature head (site name, SiteID, ServerIndex) followed by file
// records of name, length and content. The extension picks the target: CSV, bch and QKC files go
// into their subfolders of the site folder, QKT.DAT goes into the main log folder, and other names
// go into the site folder itself.
TEST_F(SecureTest, ASiteDataPackageRegistersItsSiteAndPlacesItsFiles) {
    const QByteArray package = SiteDataHead("barn", "7brn", 2) + FileRecord("house.CSV", "Date,T\n") +
                               FileRecord("week1.bch", "b") + FileRecord("Weights.QKC", "K,A\n1,2\n") +
                               FileRecord("QKT.DAT", "[Charts]\n") + FileRecord("notes.txt", "hello") +
                               FileRecord("site.ini", "[Site]\nProcID=9\n") + FileRecord("empty.dat", "");
    // The CSV folder is made beforehand as "CsvData". The expected path below shows that an
    // existing folder is reused whatever its case, rather than a second one being made beside it.
    dir.Write("logs/barn/CsvData/old.csv", "x");
    // The package is placed in the main log folder, one of the places it is looked for.
    dir.Write("logs/qksitedata.dat", package.toStdString());

    TSecure secure(folders, registry);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join("\n").toStdString();
    EXPECT_EQ(Site("barn").ReadString("Path", {}), folders.MainLogDir);
    EXPECT_EQ(Site("barn").ReadString("SiteID", {}), "7brn");
    EXPECT_EQ(Site("barn").ReadInteger("ServerIndex", 0), 2);
    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"logs/barn/CsvData/house.CSV", "Date,T\n"},  // the folder found whatever its case
        {"logs/barn/batches/week1.bch", "b"},
        {"logs/barn/qkcdata/Weights.QKC", "K,A\n1,2\n"},
        {"logs/qkt.dat", "[Charts]\n"},
        {"logs/barn/notes.txt", "hello"},
        {"logs/barn/site.ini", "[Site]\nProcID=9\n"},
        {"logs/barn/empty.dat", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadBytes(dir.path() + c.path), c.content) << c.path;
    EXPECT_FALSE(Exists(dir.path() + "logs/qksitedata.dat"));
}

// A package in the drop folder, named in upper case, is still found. The site's registered Path
// wins over the main log folder, and with no existing CSV folder it is made as "csvdata".
TEST_F(SecureTest, ASiteDataPackageInTheDropFolderKeepsTheSitesPath) {
    Site("barn").WriteString("Path", Q(dir.path() + "farms/"));
    dir.Write("drop/QKSITEDATA.DAT", (SiteDataHead() + FileRecord("a.csv", "1")).toStdString());
    TSecure secure(folders, registry);
    EXPECT_TRUE(screen.messages.isEmpty());
    EXPECT_EQ(Site("barn").ReadString("Path", {}), Q(dir.path() + "farms/"));
    EXPECT_EQ(ReadBytes(dir.path() + "farms/barn/csvdata/a.csv"), "1");
    EXPECT_FALSE(Exists(dir.path() + "drop/QKSITEDATA.DAT"));
}

// As with the start-up file, a bad site data package gives one message and must leave the package
// byte for byte. No site may be registered and no folder made, including outside the log folder.
TEST_F(SecureTest, ABadSiteDataPackageIsRefusedWholeAndStays) {
    const QByteArray good = FileRecord("good.csv", "fine");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"other file", "REGEDIT4\r\n",
         "Unsupported file type: no site data package, it does not start with the signature \"Faldmark Data "
         "Structure\""},
        {"other signature", Short("Faldmark Data Structurf", 31) + QByteArray(40, '\0'), "Unsupported file type"},
        {"head cut short", SiteDataHead().left(60), "The ServerIndex runs past the end of the package"},
        {"site name ..", SiteDataHead("..") + good, "The site name \"..\" is not a plain name"},
        {"site name too long", Short("Faldmark Data Structure", 31) + Short("x", 21, 25) + Short("1", 7) + Int32(0),
         "The site name is 25 characters long, more than the 20 its field holds"},
        {"file name with ..", SiteDataHead() + good + FileRecord("../../evil.csv", "x"),
         "File record 2: the file name \"../../evil.csv\" is not a plain name"},
        {"file name with /", SiteDataHead() + good + FileRecord("sub/x.csv", "x"),
         "File record 2: the file name \"sub/x.csv\" is not a plain name"},
        {"file name .", SiteDataHead() + FileRecord(".", "x"), "File record 1: the file name \".\" is not a plain name"},
        {"content too long", SiteDataHead() + good + FileRecord("big.csv", QByteArray(35001, 'x')),
         "File record 2 (big.csv): the content length 35001 is outside 0 ... 35000 bytes"},
        {"negative length", SiteDataHead() + good + Short("neg.csv", 31) + Int32(-1) + "abc",
         "File record 2 (neg.csv): the content length -1 is outside 0 ... 35000 bytes"},
        {"content past the end", SiteDataHead() + good + Short("cut.csv", 31) + Int32(100) + "abc",
         "File record 2 (cut.csv): the content runs past the end of the package (100 bytes needed at byte 137, 3 left)"},
        {"record head past the end", SiteDataHead() + good + "\x03" "abc",
         "File record 2: the file name runs past the end of the package"},
        {"site name with a newline", SiteDataHead("barn\nx") + good,
         "The site name \"barn\\nx\" is not a plain name (no \"/\" or \"\\\", no control characters"},
        {"file name with a tab", SiteDataHead() + good + FileRecord("a\tb.csv", "x"),
         "File record 2: the file name \"a\\tb.csv\" is not a plain name"},
        {"SiteID with a control character", SiteDataHead("barn", "7\x1b") + good,
         "The SiteID \"7\\x1b\" is not a plain name"},
    };
    for (const Case& c : cases) {
        screen.messages.clear();
        const std::string path = dir.Write("logs/qksitedata.dat", c.bytes.toStdString());
        TSecure secure(folders, registry);
        ASSERT_EQ(screen.messages.size(), 1) << c.what;
        const QString message = screen.messages[0];
        // The message names the package by its path in the main log folder.
        EXPECT_TRUE(message.startsWith("Faldmark Error occurred during processing of site data file " +
                                       folders.MainLogDir + "qksitedata.dat - "))
            << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << c.what << ": " << message.toStdString();
        EXPECT_EQ(ReadBytes(path), c.bytes.toStdString()) << c.what;
        EXPECT_FALSE(SitesKeyExists()) << c.what;
        EXPECT_FALSE(Exists(dir.path() + "logs/barn")) << c.what;
        // "../../evil.csv" taken from logs/barn would land directly in the test folder, so that is
        // where the check looks.
        EXPECT_FALSE(Exists(dir.path() + "evil.csv")) << c.what;
        EXPECT_FALSE(message.contains(u'\n') || message.contains(u'\t')) << c.what;
    }
}

// A settings line whose value lacks its quotes is refused with a RegistryError. The message names
// the key, "UserP", but never quotes the value.
TEST_F(SecureTest, ABrokenPasswordLineIsNeverQuoted) {
    dir.Write("registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n\"UserP\"=hunter2\n");
    try {
        TSecure secure(folders, registry);
        // Reached only if TSecure accepted the broken line.
        FAIL() << "read";
    } catch (const RegistryError& e) {
        EXPECT_TRUE(e.Message().contains("\"UserP\"")) << e.what();
        EXPECT_FALSE(e.Message().contains("hunter2")) << e.what();
    }
}

// The settings compare site names ignoring case, so a package naming
// "FARM1" speaks of the registered "Farm1": its files go into the folder the
// program opens, never into a new "FARM1" beside it.
TEST_F(SecureTest, APackageNamingARegisteredSiteInOtherCaseUsesItsRegistration) {
    const QString farms = Q(dir.path() + "farms/");
    // "Farm1" is registered with its own folder, and that folder already holds a site file.
    Site("Farm1").WriteString("Path", farms);
    Site("Farm1").WriteString("SiteID", "1old");
    dir.Write("farms/Farm1/site.ini", "[Site]\nProcID=1\n");
    dir.Write("logs/qksitedata.dat", (SiteDataHead("FARM1", "1frm", 4) + FileRecord("a.csv", "1")).toStdString());
    // The start-up file names the site again in lower case, adds "New", and then repeats it as
    // "NEW" with different values.
    WriteInitFile(InitHead() + InitSite("farm1", "1ini", 6) + InitSite("New", "2new", 0) + InitSite("NEW", "3new", 1));

    TSecure secure(folders, registry);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join("\n").toStdString();
    EXPECT_EQ(ReadBytes(dir.path() + "farms/Farm1/csvdata/a.csv"), "1");
    EXPECT_FALSE(Exists(dir.path() + "farms/FARM1"));
    EXPECT_FALSE(Exists(dir.path() + "farms/farm1"));
    EXPECT_FALSE(Exists(dir.path() + "logs/FARM1"));
    EXPECT_FALSE(Exists(dir.path() + "logs/farm1"));
    // One key each, spelt as first registered; the later package's values.
    EXPECT_EQ(TIniReg(QStringLiteral("Sites"), registry).GetKeyNames(), (QStringList{"Farm1", "New"}));
    EXPECT_EQ(Site("Farm1").ReadString("SiteID", {}), "1frm");
    EXPECT_EQ(Site("Farm1").ReadInteger("ServerIndex", 0), 4);
    EXPECT_EQ(Site("New").ReadString("SiteID", {}), "3new");
    // The folder keeps the spelling of the first registration.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/New"));
    EXPECT_FALSE(Exists(dir.path() + "logs/NEW"));

    TSiteList sites = LoadSites(folders, registry);
    // Lookup by name also ignores case and finds the folder under its registered path.
    ASSERT_NE(FindSite(sites, "farm1"), nullptr);
    EXPECT_EQ(FindSite(sites, "farm1")->Folder, farms + "Farm1/");
}

// Every record and name is checked and every file written aside before any
// takes its place: a package whose later record cannot be written leaves
// no file, folder or registration of it behind.
TEST_F(SecureTest, APackageWhoseLaterRecordCannotBeWrittenLeavesNothingHalfImported) {
    struct Case {
        const char* what;
        const char* inTheWay;  // below logs/barn/: a folder (ending in /) or a file
        QByteArray records;
        const char* reason;
    } cases[] = {
        {"a file where a folder must be", "batches", FileRecord("a.csv", "1") + FileRecord("w.bch", "2"),
         "Cannot create folder"},
        {"a folder where a file must be", "notes/", FileRecord("a.csv", "1") + FileRecord("notes", "2"),
         "The package's file notes cannot be written: "},
    };
    for (const Case& c : cases) {
        screen.messages.clear();
        // Clears the previous case's site folder so its obstacle does not carry over.
        std::filesystem::remove_all(dir.path() + "logs/barn");
        const std::string inTheWay = std::string("logs/barn/") + c.inTheWay;
        // A trailing slash means the obstacle is a folder; otherwise it is a file.
        if (inTheWay.back() == '/')
            std::filesystem::create_directories(dir.path() + inTheWay);
        else
            dir.Write(inTheWay, "in the way");
        // The first record in each case is valid and would go to csvdata; only the second record
        // is blocked.
        const QByteArray package = SiteDataHead() + c.records;
        const std::string path = dir.Write("logs/qksitedata.dat", package.toStdString());

        TSecure secure(folders, registry);
        ASSERT_EQ(screen.messages.size(), 1) << c.what;
        EXPECT_TRUE(screen.messages[0].contains(c.reason)) << c.what << ": " << screen.messages[0].toStdString();
        // The valid first record must not have been moved into place either.
        EXPECT_FALSE(Exists(dir.path() + "logs/barn/csvdata")) << c.what;
        EXPECT_FALSE(SitesKeyExists()) << c.what;
        EXPECT_EQ(ReadBytes(path), package.toStdString()) << c.what;
        // No temporary file left beside anything either.
        std::vector<std::string> left;
        // Everything left under the site folder is listed, and only the obstacle may remain. A
        // stray file written aside and not removed would show up here.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path() + "logs/barn"))
            left.push_back(e.path().filename().string());
        std::string inTheWayName = c.inTheWay;
        if (inTheWayName.back() == '/') inTheWayName.pop_back();
        EXPECT_EQ(left, std::vector<std::string>{inTheWayName})
            << c.what;
    }
}
