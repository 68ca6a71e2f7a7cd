// The registered sites: the demo site of a fresh settings file, sites whose
// folder is missing or whose values are damaged, the old layout, the files dropped for a site, the date
// check and the download selection.
#include "sites/sites.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/formats.h"
#include "platform/inireg.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// MainLogDir exists from the start. The drop folder path holds a space and is created only by the
// tests that drop files. screen collects the messages the code under test shows.
class LoadSitesTest : public ::testing::Test {
protected:
    LoadSitesTest() : registry(Q(dir.file("registry.reg"))) {
        folders.MainLogDir = Q(dir.path() + "logs/");
        folders.DropFolder = Q(dir.path() + "desktop/vostrel data/");
        folders.ProgramFolder = Q(dir.path() + "program/");
        std::filesystem::create_directories(dir.path() + "logs");
    }

    // Registers a site by hand, as the site management dialog does.
    void Register(const QString& name, const QString& path, const QString& siteId = QString()) {
        // Each site is a key Sites\name whose Path is the parent folder. The site's folder is Path
        // plus the name plus a slash. SiteID is written only when given.
        TIniReg reg(QStringLiteral("Sites\\") + name, registry);
        reg.WriteString(QStringLiteral("Path"), path);
        if (!siteId.isEmpty()) reg.WriteString(QStringLiteral("SiteID"), siteId);
    }
    QStringList Keys() const { return TIniReg(QStringLiteral("Sites"), registry).GetKeyNames(); }
    // Names follows list order, so comparing it also checks how LoadSites sorts.
    static QStringList Names(const TSiteList& sites) {
        QStringList out;
        for (const auto& s : sites) out << s->DisplayName();
        return out;
    }

    TempDir dir;
    RegistryFile registry;
    TProgramFolders folders;
    RecordingScreen screen;
};

}  // namespace

TEST_F(LoadSitesTest, AFreshSettingsFileGivesDemo1WithItsFolder) {
    // With no site registered, LoadSites registers Demo1 under MainLogDir with site ID 1dmo and
    // creates its folder. Without a site.ini the ProcID is "unknown", SiteVersion is -1 and no
    // site files are present.
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    const TRegSite& demo = *sites[0];
    EXPECT_EQ(demo.Name, "Demo1");
    EXPECT_EQ(demo.SiteID, "1dmo");
    EXPECT_EQ(demo.Path, folders.MainLogDir);
    EXPECT_EQ(demo.Folder, folders.MainLogDir + "Demo1/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/Demo1"));
    EXPECT_EQ(demo.ServerIndex, 0);
    EXPECT_EQ(demo.ProcID, "unknown");
    EXPECT_EQ(demo.SiteVersion, -1);
    EXPECT_FALSE(demo.SiteFilesPresent);
    EXPECT_FALSE(demo.Download);
    // Registered for good: the next start finds the same site.
    EXPECT_EQ(Keys(), QStringList{"Demo1"});
    // A second load finds the stored Demo1 and adds nothing.
    EXPECT_EQ(Names(LoadSites(folders, registry)), QStringList{"Demo1"});
    EXPECT_TRUE(screen.messages.isEmpty());
}

TEST_F(LoadSitesTest, SitesAreListedByDisplayNameAndMissingFoldersAreLeftOut) {
    std::filesystem::create_directories(dir.path() + "farms/ZEBRA FARM");
    std::filesystem::create_directories(dir.path() + "farms/apple");
    std::filesystem::create_directories(dir.path() + "farmsglued");
    const QString farms = Q(dir.path() + "farms/");
    // These names show the display form: the first letter upper-case, the rest lower-case, so
    // "ZEBRA FARM" shows as "Zebra farm". FindSite matches names whatever their case.
    Register("ZEBRA FARM", farms);
    Register("apple", farms);
    Register("gone", farms);
    // A Path without its final separator glues the name to its last part.
    Register("glued", Q(dir.path() + "farms"));
    // farmslost does not exist, so lost is left out like gone.
    Register("lost", Q(dir.path() + "farms"));

    TSiteList sites = LoadSites(folders, registry);
    EXPECT_EQ(Names(sites), (QStringList{"Apple", "Glued", "Zebra farm"}));
    EXPECT_EQ(FindSite(sites, "zebra farm")->Folder, farms + "ZEBRA FARM/");
    EXPECT_EQ(FindSite(sites, "GLUED")->Folder, Q(dir.path() + "farmsglued/"));
    // Sites whose folder is missing are only left out of the list; all five keys stay registered.
    EXPECT_EQ(Keys(), (QStringList{"ZEBRA FARM", "apple", "gone", "glued", "lost"}));
    try {
        // Constructing a TRegSite for a missing folder throws ESiteFolderMissing, which is how
        // LoadSites learns to skip it.
        TRegSite site("gone", QString(), registry);
        FAIL() << "no exception";
    } catch (const ESiteFolderMissing& e) {
        EXPECT_TRUE(e.Message().startsWith("Site gone is not listed: its folder " + farms + "gone/ does not exist"))
            << e.Message().toStdString();
    }
}

// An unmounted disk or a network share that is away for a moment must not
// cost the site its registration; the user learns from the error log why it
// is not listed, once a run however often the list is read.
TEST_F(LoadSitesTest, ASiteWhoseFolderIsMissingKeepsItsRegistrationAndIsLoggedOncePerRun) {
    TErrorLog log(Q(dir.file("QKErrLog.txt")));
    // The error log is installed globally and removed again before log goes out of scope.
    SetErrorLog(&log);
    const QString share = Q(dir.path() + "share/");
    Register("north", share, "4nth");
    TIniReg north(QStringLiteral("Sites\\north"), registry);
    // These extra values let the test check that loads which skip the site leave them intact.
    north.WriteInteger("ServerIndex", 3);
    north.WriteFloat("LastQKDDownload", 45123.25);
    north.WriteBool("Download", true);

    EXPECT_TRUE(LoadSites(folders, registry).empty());
    // Read again with a site open: a new context would make a new log line.
    log.SetContext([] { return QStringLiteral("Demo1"); });
    EXPECT_TRUE(LoadSites(folders, registry).empty());
    SetErrorLog(nullptr);
    const QStringList logged = log.Lines().filter("north");
    ASSERT_EQ(logged.size(), 1) << log.Lines().join("\n").toStdString();
    // The line shows an empty context in brackets, so it comes from the first load; the second
    // load, with context Demo1, wrote nothing about north.
    EXPECT_EQ(logged[0], "[] {Handled} Site north is not listed: its folder " + share +
                             "north/ does not exist (a disk or network share that is not mounted?).  Its "
                             "registration is kept; the site is listed again once the folder is back.");
    EXPECT_TRUE(screen.messages.isEmpty());

    // The share is back: the site is there with everything it had.
    std::filesystem::create_directories(dir.path() + "share/north");
    // Once the folder exists, the same registration loads with its ID, server index, download time
    // and flag.
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->SiteID, "4nth");
    EXPECT_EQ(sites[0]->ServerIndex, 3);
    EXPECT_EQ(sites[0]->LastQKDDownload, 45123.25);
    EXPECT_TRUE(sites[0]->Download);
}

TEST_F(LoadSitesTest, AValueOfTheWrongTypeIsLoggedAndTheOtherSitesStillList) {
    TErrorLog log(Q(dir.file("QKErrLog.txt")));
    SetErrorLog(&log);
    for (const char* name : {"good", "badid", "baddates"}) {
        std::filesystem::create_directories(dir.path() + "farms/" + name);
        Register(name, Q(dir.path() + "farms/"));
    }
    // SiteID stored as an integer hides badid and is logged. DateFormatChecked stored as a string
    // where a flag is read only skips baddates' date check and is logged. Neither value is
    // rewritten.
    TIniReg(QStringLiteral("Sites\\badid"), registry).WriteInteger("SiteID", 7);
    TIniReg(QStringLiteral("Sites\\baddates"), registry).WriteString("DateFormatChecked", "yes");

    TSiteList sites = LoadSites(folders, registry);
    SetErrorLog(nullptr);
    // A damaged date flag only skips the date check; a damaged identifier
    // hides the site, whose values stay as they are for the user to mend.
    EXPECT_EQ(Names(sites), (QStringList{"Baddates", "Good"}));
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\badid"), registry).ReadInteger("SiteID", 0), 7);
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\baddates"), registry).ReadString("DateFormatChecked", {}), "yes");
    EXPECT_EQ(log.Lines().filter("Site badid is not listed: Invalid data type for 'SiteID'").size(), 1)
        << log.Lines().join("\n").toStdString();
    EXPECT_EQ(log.Lines().filter("The dates of site baddates are not checked: Invalid data type for "
                                 "'DateFormatChecked'").size(),
              1)
        << log.Lines().join("\n").toStdString();
}

TEST_F(LoadSitesTest, SiteIniGivesProcIdVersionAndWhetherTheSiteFilesArePresent) {
    // The file name Site.INI has mixed case and CRLF line ends. ProcID 123 points to the site file
    // 123.STE, which is found despite the case of its extension.
    dir.Write("farms/full/Site.INI", "[Site]\r\nProcID=123\r\nVersion=7\r\n");
    dir.Write("farms/full/123.STE", "x");
    dir.Write("farms/nosite/site.ini", "[Site]\nProcID=456\n");
    Register("full", Q(dir.path() + "farms/"), "1ful");
    Register("nosite", Q(dir.path() + "farms/"));
    // The stored ServerIndex and LastQKDDownload are read back unchanged; -1 is kept as given.
    TIniReg(QStringLiteral("Sites\\full"), registry).WriteInteger(QStringLiteral("ServerIndex"), -1);
    TIniReg(QStringLiteral("Sites\\full"), registry).WriteFloat(QStringLiteral("LastQKDDownload"), 45000.5);

    TSiteList sites = LoadSites(folders, registry);
    const TRegSite& full = *FindSite(sites, "full");
    EXPECT_EQ(full.ProcID, "123");
    EXPECT_EQ(full.SiteVersion, 7);
    EXPECT_TRUE(full.SiteFilesPresent);
    EXPECT_EQ(full.ServerIndex, -1);
    EXPECT_EQ(full.LastQKDDownload, 45000.5);
    const TRegSite& nosite = *FindSite(sites, "nosite");
    // ProcID 456 names a site file that is not there, and with no Version line SiteVersion stays
    // -1.
    EXPECT_EQ(nosite.ProcID, "456");
    EXPECT_EQ(nosite.SiteVersion, -1);
    EXPECT_FALSE(nosite.SiteFilesPresent);
}

TEST_F(LoadSitesTest, ASiteIniSavedAsUnicodeOrWithCrLineEndsReadsLikeAnyOtherAndAProblemIsTold) {
    using namespace std::string_literals;
    const std::string farms = dir.path() + "farms/";
    // Each case yields present only when its site.ini resolves to ProcID 12, and problem is the
    // text kept in SiteFilesProblem.
    struct Case {
        const char* name;
        std::string siteIni;  // empty: a folder named site.ini
        bool present;
        QString problem;
    } cases[] = {
        // Notepad's "Unicode": UTF-16 with its byte-order mark.
        {"unicode", "\xFF\xFE[\0S\0i\0t\0e\0]\0\r\0\n\0P\0r\0o\0c\0I\0D\0=\0\x31\0\x32\0\r\0\n\0"s, true, ""},
        {"oldmac", "[Site]\rProcID=12\rVersion=3\r", true, ""},
        {"unreadable", "", false,
         "its site.ini cannot be read: Cannot read " + Q(farms) + "unreadable/site.ini: it is a folder, not a file"},
        {"noprocid", "[Site]\nVersion=3\n", false,
         "its site.ini " + Q(farms) + "noprocid/site.ini names no site file: [Site] has no ProcID"},
        {"nostefile", "[Site]\nProcID=99\n", false, "its site file 99.ste is missing from " + Q(farms) + "nostefile/"},
        {"nositeini", "-", false, ""},
        // What adding a site by name makes: it waits for its first download.
        {"justadded", "[Site]\nSiteID=7jst\n", false, ""},
    };
    for (const Case& c : cases) {
        const std::string folder = farms + c.name + "/";
        if (c.siteIni.empty())
            std::filesystem::create_directories(folder + "site.ini");
        else if (c.siteIni != "-")
            dir.Write(std::string("farms/") + c.name + "/site.ini", c.siteIni);
        // 12.ste is written into every folder, so presence depends on what site.ini names, not on
        // the file alone.
        dir.Write(std::string("farms/") + c.name + "/12.ste", "x");
        Register(c.name, Q(farms));
    }
    TSiteList sites = LoadSites(folders, registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRegSite* site = FindSite(sites, c.name);
        // A bad or missing site.ini never hides a site: it is listed with the problem recorded.
        ASSERT_NE(site, nullptr) << "listed all the same";
        EXPECT_EQ(site->SiteFilesPresent, c.present);
        // A missing site.ini and one with a SiteID but no ProcID both give no problem text, while
        // noprocid, whose [Site] holds only Version, does.
        EXPECT_EQ(site->SiteFilesProblem, c.problem);
        if (c.present) {
            EXPECT_EQ(site->ProcID, "12");
        }
    }
    // Lone CR line ends still split the lines, so Version=3 is read.
    EXPECT_EQ(FindSite(sites, "oldmac")->SiteVersion, 3);
}

TEST_F(LoadSitesTest, OldLayoutEntriesBecomeKeysNamedByTheLowerCasedFolder) {
    dir.Write("old/farm one/site.ini", "[Site]\nSiteID=9abc\n");
    std::filesystem::create_directories(dir.path() + "Other/Second");
    const QString sites = QStringLiteral("Sites");
    // Lower-cased, the first exists; the second exists in another case (as
    // does the test's own folder).
    TIniReg(sites, registry).WriteString("a", Q(dir.path() + "OLD/Farm One"));
    TIniReg(sites, registry).WriteString("b", Q(dir.path() + "Other/Second"));
    TIniReg(sites, registry).WriteString("c", "");
    TIniReg(sites, registry).WriteString("d", Q(dir.path() + "nowhere/Farm"));

    TSiteList list = LoadSites(folders, registry);
    EXPECT_EQ(Names(list), (QStringList{"Farm one", "Second"}));
    TIniReg farmOne(QStringLiteral("Sites\\farm one"), registry);
    EXPECT_EQ(farmOne.ReadString("Path", {}), Q(dir.path() + "old/"));
    EXPECT_EQ(farmOne.ReadString("SiteID", {}), "9abc");
    EXPECT_EQ(farmOne.ReadInteger("ServerIndex", 5), 0);
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\Second"), registry).ReadString("Path", {}), Q(dir.path() + "Other/"));
    // Converted values are gone; the empty one stays, skipped.  A folder
    // that is nowhere is converted lower-cased and kept, not listed.
    EXPECT_EQ(TIniReg(sites, registry).GetValueNames(), QStringList{"c"});
    EXPECT_EQ(TIniReg(sites, registry).GetKeyNames(), (QStringList{"farm one", "Second", "farm"}));
    // A path that exists in neither case is converted with the whole path lower-cased, so the key
    // is farm. It is kept registered but not listed.
    EXPECT_EQ(TIniReg(QStringLiteral("Sites\\farm"), registry).ReadString("Path", {}), Q(dir.path() + "nowhere/").toLower());
}

TEST_F(LoadSitesTest, AFailedConversionIsFatalAndListsNoSite) {
    std::filesystem::create_directories(dir.path() + "farms/kept");
    Register("kept", Q(dir.path() + "farms/"));
    // An integer value under Sites cannot be converted. The failure stops LoadSites entirely, so
    // even kept, a valid new-layout site, is not listed, and one message is shown.
    TIniReg(QStringLiteral("Sites"), registry).WriteInteger("broken", 1);
    TSiteList sites = LoadSites(folders, registry);
    EXPECT_TRUE(sites.empty());
    EXPECT_EQ(screen.messages,
              QStringList{"Faldmark error occurred while converting registry site entries to version 2 format"});
}

// Files in the drop folder whose names begin with the site's ID are moved. For example,
// 1dmoweek1.bch loses its prefix and goes to batches/week1.bch; qkd files keep their whole name;
// 1dmosite.ini replaces Site.INI; qkt.dat goes to the site's Path.
TEST_F(LoadSitesTest, DroppedFilesOfTheSiteMoveIntoItsFolders) {
    const std::string drop = dir.path() + "desktop/vostrel data/";
    dir.Write("farms/demo1/Site.INI", "[Site]\nProcID=old\n");
    Register("demo1", Q(dir.path() + "farms/"), "1dmo");
    struct Case {
        std::string dropped;  // name in the drop folder
        std::string landsAt;  // below dir, or "" when it stays
    } cases[] = {
        {"1dmo1001.qkd", "farms/demo1/1dmo1001.qkd"},
        {"1DMO1002.QKD", "farms/demo1/1DMO1002.QKD"},
        {"1dmoweek1.bch", "farms/demo1/batches/week1.bch"},
        {"1DMOhouse.csv", "farms/demo1/csvdata/house.csv"},
        {"1dmo123.ste", "farms/demo1/123.ste"},
        {"1DMO124.ste", ""},  // a site file's prefix must match exactly
        {"1dmosite.ini", "farms/demo1/Site.INI"},
        {"qkt.dat", "farms/qkt.dat"},
        {"2abc1001.qkd", ""},  // another site's
        {"1dmonotes.txt", ""},
        {"1dmoa\tb.csv", ""},  // a control character in the name
        {"1dmo1003\n.qkd", ""},
    };
    // Each file's content names the file itself, so its landing place can be checked by content.
    for (const Case& c : cases) dir.Write("desktop/vostrel data/" + c.dropped, "content of " + c.dropped);

    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    for (const Case& c : cases) {
        if (c.landsAt.empty()) {
            EXPECT_TRUE(Exists(drop + c.dropped)) << c.dropped;
        } else {
            EXPECT_FALSE(Exists(drop + c.dropped)) << c.dropped;
            EXPECT_EQ(ReadBytes(dir.path() + c.landsAt), "content of " + c.dropped) << c.dropped;
        }
    }
    EXPECT_FALSE(Exists(dir.path() + "farms/demo1/site.ini"));  // replaced whatever its case
    EXPECT_FALSE(Exists(dir.path() + "farms/demo1/1DMO124.ste"));
    EXPECT_FALSE(Exists(dir.path() + "farms/demo1/csvdata/a\tb.csv"));
    EXPECT_FALSE(Exists(dir.path() + "farms/demo1/1dmo1003\n.qkd"));
    // A control character in the name is shown escaped in the message, here a tab as \t.
    EXPECT_TRUE(screen.messages.contains("Dropped file " + Q(drop) + "1dmoa\\tb.csv not imported: its name holds a "
                                         "control character"))
        << screen.messages.join("\n").toStdString();
}

TEST_F(LoadSitesTest, ADroppedFileGoesToTheSiteWithTheLongestIdentifierItsNameBeginsWith) {
    dir.Write("farms/short/site.ini", "[Site]\nProcID=1\n");
    dir.Write("farms/long/site.ini", "[Site]\nProcID=2\n");
    // The longer ID is stored upper-case, yet lower-case file names still match it.
    Register("short", Q(dir.path() + "farms/"), "1dm");
    Register("long", Q(dir.path() + "farms/"), "1DMO");
    dir.Write("desktop/vostrel data/1dm1001.qkd", "short's");
    dir.Write("desktop/vostrel data/1dmo1001.qkd", "long's");
    dir.Write("desktop/vostrel data/1dmohouse.csv", "long's table");

    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(ReadBytes(dir.path() + "farms/short/1dm1001.qkd"), "short's");
    EXPECT_EQ(ReadBytes(dir.path() + "farms/long/1dmo1001.qkd"), "long's");
    EXPECT_EQ(ReadBytes(dir.path() + "farms/long/csvdata/house.csv"), "long's table");
    // Had the shorter ID 1dm won, its prefix would have been stripped and files like these would
    // exist.
    EXPECT_FALSE(Exists(dir.path() + "farms/short/o1001.qkd"));
    EXPECT_FALSE(Exists(dir.path() + "farms/short/csvdata/ohouse.csv"));
    EXPECT_FALSE(Exists(dir.path() + "farms/short/1dmo1001.qkd"));
}

TEST_F(LoadSitesTest, ASiteWithoutIdentifierTakesNoDroppedFiles) {
    std::filesystem::create_directories(dir.path() + "farms/noid");
    dir.Write("farms/noid/site.ini", "[Site]\nProcID=1\n");
    Register("noid", Q(dir.path() + "farms/"));
    dir.Write("desktop/vostrel data/1dmo1001.qkd", "a");
    // With no SiteID, not even a dropped site.ini is moved, and the site's own site.ini keeps its
    // bytes.
    dir.Write("desktop/vostrel data/site.ini", "[Site]\nProcID=other\n");
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_TRUE(Exists(dir.path() + "desktop/vostrel data/1dmo1001.qkd"));
    EXPECT_TRUE(Exists(dir.path() + "desktop/vostrel data/site.ini"));
    EXPECT_EQ(ReadBytes(dir.path() + "farms/noid/site.ini"), "[Site]\nProcID=1\n");
}

TEST_F(LoadSitesTest, DatesAreCheckedOncePerSite) {
    // The UK locale reads 01/03/2025 day first, and SwitchToISO makes the rewrite produce
    // 2025-03-01. RestoreLocale at the end keeps the formats from reaching later tests.
    InitFormats(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SwitchToISO();
    dir.Write("farms/f/csvdata/a.csv", "Date,T\n01/03/2025,1\n");
    dir.Write("farms/f/Batches/b.bch", "Name,Start\n02/03/2025,x\n");
    dir.Write("farms/f/mdldata/c.mdl", "Day,V\n03/03/2025,2\n");
    Register("f", Q(dir.path() + "farms/"));
    LoadSites(folders, registry);
    EXPECT_EQ(ReadBytes(dir.path() + "farms/f/csvdata/a.csv"), "Date,T\n2025-03-01,1\n");
    EXPECT_EQ(ReadBytes(dir.path() + "farms/f/Batches/b.bch"), "Name,Start\n2025-03-02,x\n");
    EXPECT_EQ(ReadBytes(dir.path() + "farms/f/mdldata/c.mdl"), "Day,V\n2025-03-03,2\n");
    // The flag stored after the first check is what makes the next load skip the files.
    EXPECT_TRUE(TIniReg(QStringLiteral("Sites\\f"), registry).ReadBool("DateFormatChecked", false));

    // Once done, files are left alone.
    dir.Write("farms/f/csvdata/a.csv", "Date,T\n04/03/2025,1\n");
    LoadSites(folders, registry);
    EXPECT_EQ(ReadBytes(dir.path() + "farms/f/csvdata/a.csv"), "Date,T\n04/03/2025,1\n");
    RestoreLocale(true);
}

TEST_F(LoadSitesTest, DownloadFlagAndSelection) {
    for (const char* name : {"alpha", "beta", "gamma"}) {
        std::filesystem::create_directories(dir.path() + "farms/" + name);
        Register(name, Q(dir.path() + "farms/"));
    }
    {
        // SetDownload writes the flag to the registry; this list is destroyed, and the fresh load
        // below reads the flag back.
        TSiteList sites = LoadSites(folders, registry);
        FindSite(sites, "beta")->SetDownload(true);
    }
    TSiteList sites = LoadSites(folders, registry);
    EXPECT_TRUE(FindSite(sites, "beta")->Download);

    dir.Write("logs/ADL.DAT", "  ALPHA \r\n\r\ngamma\r\n");
    // ReadDownloadList trims each line and drops blank ones but keeps their case.
    TDownloadSelection fileList{TDownloadSelection::kFileList, ReadDownloadList(folders.MainLogDir)};
    EXPECT_EQ(fileList.ListedSites, (QStringList{"ALPHA", "gamma"}));
    struct Case {
        const char* what;
        TDownloadSelection selection;
        bool alpha, beta, gamma;
    } cases[] = {
        {"ticked", {TDownloadSelection::kSelected, {}}, false, true, false},
        {"all", {TDownloadSelection::kAllSites | TDownloadSelection::kExitAfterwards, {}}, true, true, true},
        {"adl.dat", fileList, true, false, true},
        {"no adl.dat", {TDownloadSelection::kFileList, ReadDownloadList(Q(dir.path() + "nowhere/"))}, false, false,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindSite(sites, "alpha")->ShouldDownload(c.selection), c.alpha) << c.what;
        EXPECT_EQ(FindSite(sites, "beta")->ShouldDownload(c.selection), c.beta) << c.what;
        EXPECT_EQ(FindSite(sites, "gamma")->ShouldDownload(c.selection), c.gamma) << c.what;
    }
    TRegSite& beta = *FindSite(sites, "beta");
    beta.SetSiteVersion(-1);
    beta.DownloadStage = 3;
    // ResetDownloadStage puts DownloadStage back to 0 and leaves SiteVersion as set.
    beta.ResetDownloadStage();
    EXPECT_EQ(beta.SiteVersion, -1);
    EXPECT_EQ(beta.DownloadStage, 0);
}
