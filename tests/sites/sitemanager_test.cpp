// Adding and removing registered sites: which folders may be added, a new
// site by name, an existing folder, and removal that keeps the folder.
#include "sites/sitemanager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "recordingscreen.h"
#include "sites/sites.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// The main log folder is logs/ with its closing slash; sites added by name go inside it.
class SiteManagerTest : public ::testing::Test {
protected:
    SiteManagerTest() : registry(Q(dir.file("registry.reg"))) {
        std::filesystem::create_directories(dir.path() + "logs");
        mainLogDir = Q(dir.path() + "logs/");
    }
    // One key per registered site, under the Sites section.
    QStringList Keys() const { return TIniReg(QStringLiteral("Sites"), registry).GetKeyNames(); }
    QString Value(const QString& site, const QString& name) const {
        return TIniReg(QStringLiteral("Sites\\") + site, registry).ReadString(name, QStringLiteral("<none>"));
    }
    // Gives no closing slash unless rel ends with one.
    QString Folder(const std::string& rel) const { return Q(dir.path() + rel); }

    TempDir dir;
    RegistryFile registry;
    QString mainLogDir;
    RecordingScreen screen;
};

}  // namespace

TEST_F(SiteManagerTest, OnlySubFoldersWithSiteIniThatAreNotBinNorRegisteredAreCandidates) {
    dir.Write("farms/north/site.ini", "[Site]\nSiteID=7nth\n");
    dir.Write("farms/South/SITE.INI", "[Site]\n");           // a Windows spelling
    dir.Write("farms/.hidden/site.ini", "[Site]\n");          // hidden folders count too
    dir.Write("farms/bin/site.ini", "[Site]\n");              // never bin
    dir.Write("farms/BIN/site.ini", "[Site]\n");              // in any case
    dir.Write("farms/empty/readme.txt", "no site here");      // no site.ini
    dir.Write("farms/registered/site.ini", "[Site]\n");
    dir.Write("farms/plainfile", "a file, not a folder");
    dir.Write("farms/north/inner/site.ini", "[Site]\n");      // only direct sub-folders
    const QStringList current = {Folder("farms/registered")};

    // The order is by character code: '.' first, then upper case before lower. SITE.INI counts as
    // site.ini, bin is left out in any case, and the registered folder, files, folders without
    // site.ini and nested sites are all left out too.
    EXPECT_EQ(CandidateSites(Folder("farms"), current),
              (QStringList{Folder("farms/.hidden"), Folder("farms/South"), Folder("farms/north")}));
    // The folder may be given with its closing "/".
    EXPECT_EQ(CandidateSites(Folder("farms/"), current).size(), 3);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(CandidateSites(Folder("nowhere"), current).isEmpty());
}

TEST_F(SiteManagerTest, AddingByNameMakesTheFolderAndASiteIniHoldingOnlyItsSiteID) {
    // Path is the parent log folder, not the new site folder.
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("Hill Farm"), registry);
    EXPECT_EQ(site.Name, "Hill Farm");
    EXPECT_EQ(site.Path, mainLogDir);
    EXPECT_EQ(site.SiteID, "Hill Farm");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/Hill Farm"));
    // The new file holds exactly one section with LF endings, and its SiteID is the typed name.
    EXPECT_EQ(ReadBytes(dir.path() + "logs/Hill Farm/site.ini"), "[Site]\nSiteID=Hill Farm\n");
    EXPECT_EQ(Keys(), QStringList{"Hill Farm"});
    EXPECT_EQ(Value("Hill Farm", "Path"), mainLogDir);
    EXPECT_EQ(Value("Hill Farm", "SiteID"), "Hill Farm");
    // The site is listed at the next reading, with a site name shown as
    // the selector shows it.
    TProgramFolders folders{mainLogDir, Q(dir.path() + "drop/"), Q(dir.path() + "program/")};
    // Only the registered site is expected; the drop and program folders add nothing.
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    // "Hill Farm" is shown as "Hill farm", while SiteID keeps its case.
    EXPECT_EQ(sites[0]->DisplayName(), "Hill farm");
    EXPECT_EQ(sites[0]->SiteID, "Hill Farm");
}

TEST_F(SiteManagerTest, AddingByNameKeepsTheSiteIDOfAFolderThatHasOne) {
    dir.Write("logs/east/site.ini", "[Site]\nProcID=12\nSiteID=4est\n");
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("east"), registry);
    EXPECT_EQ(site.SiteID, "4est");
    EXPECT_EQ(Value("east", "SiteID"), "4est");
    // The folder's site.ini is left byte for byte as it was, ProcID line included.
    EXPECT_EQ(ReadBytes(dir.path() + "logs/east/site.ini"), "[Site]\nProcID=12\nSiteID=4est\n");
}

TEST_F(SiteManagerTest, ANameThatIsNoPlainFolderNameRegistersNothing) {
    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("../outside"),
                                QStringLiteral("a/b"), QStringLiteral("line\nbreak")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(AddNewSite(mainLogDir, name, registry), Error);
    }
    EXPECT_TRUE(Keys().isEmpty());
    // "../outside" makes nothing outside the log folder.
    EXPECT_FALSE(Exists(dir.path() + "outside"));
}

TEST_F(SiteManagerTest, AFolderThatCannotBeMadeRegistersNothing) {
    // A file stands where the folder would go, so the folder cannot be made and the add fails.
    dir.Write("logs/blocked", "a file where the folder would go");
    EXPECT_THROW(AddNewSite(mainLogDir, QStringLiteral("blocked"), registry), Error);
    EXPECT_TRUE(Keys().isEmpty());
}

TEST_F(SiteManagerTest, AnExistingFolderIsRegisteredUnderItsOwnSpellingWithItsSiteID) {
    dir.Write("farms/West Barn/site.ini", "[Site]\nSiteID=9wbn\n");
    // Name is the last folder of the path with its own spelling. Path is the parent with a closing
    // slash, while RegisteredSiteFolders gives parent plus name without one.
    const TAddedSite site = AddSiteFolder(Folder("farms/West Barn/"), registry);
    EXPECT_EQ(site.Name, "West Barn");
    EXPECT_EQ(site.Path, Folder("farms/"));
    EXPECT_EQ(site.SiteID, "9wbn");
    EXPECT_EQ(Value("West Barn", "Path"), Folder("farms/"));
    EXPECT_EQ(Value("West Barn", "SiteID"), "9wbn");
    EXPECT_EQ(RegisteredSiteFolders(registry), QStringList{Folder("farms/West Barn")});
    // Once registered it is no candidate and cannot be added again.
    EXPECT_TRUE(CandidateSites(Folder("farms"), RegisteredSiteFolders(registry)).isEmpty());
    // Without the closing slash it is the same folder, and it is refused.
    EXPECT_THROW(AddSiteFolder(Folder("farms/West Barn"), registry), Error);
}

TEST_F(SiteManagerTest, FoldersThatAreNoSitesAreRefused) {
    dir.Write("farms/bin/site.ini", "[Site]\nSiteID=1bin\n");
    dir.Write("farms/empty/readme.txt", "");
    // bin is refused even with a site.ini; so are a folder without one and a folder that does not
    // exist.
    for (const char* rel : {"farms/bin", "farms/empty", "farms/missing"}) {
        SCOPED_TRACE(rel);
        EXPECT_THROW(AddSiteFolder(Folder(rel), registry), Error);
    }
    EXPECT_TRUE(Keys().isEmpty());
}

TEST_F(SiteManagerTest, RemovingASiteKeepsItsFolderWhichIsACandidateAgain) {
    dir.Write("farms/north/site.ini", "[Site]\nSiteID=7nth\n");
    dir.Write("farms/north/7nth001.qkd", "logged data");
    AddSiteFolder(Folder("farms/north"), registry);
    AddNewSite(mainLogDir, QStringLiteral("other"), registry);
    EXPECT_TRUE(CandidateSites(Folder("farms"), RegisteredSiteFolders(registry)).isEmpty());

    // Key names compare ignoring case.
    EXPECT_TRUE(RemoveSite(QStringLiteral("NORTH"), registry));
    EXPECT_EQ(Keys(), QStringList{"other"});
    EXPECT_EQ(ReadBytes(dir.path() + "farms/north/7nth001.qkd"), "logged data");
    EXPECT_EQ(CandidateSites(Folder("farms"), RegisteredSiteFolders(registry)), QStringList{Folder("farms/north")});
    // An absent or empty name returns false and changes nothing.
    EXPECT_FALSE(RemoveSite(QStringLiteral("north"), registry));
    EXPECT_FALSE(RemoveSite(QString(), registry));
    EXPECT_EQ(Keys(), QStringList{"other"});
}

TEST_F(SiteManagerTest, ANameRegisteredInAnyCaseIsRefusedAndNothingChanges) {
    dir.Write("logs/Demo1/site.ini", "[Site]\nSiteID=1dmo\n");
    dir.Write("other/DEMO1/site.ini", "[Site]\nSiteID=2oth\n");
    AddNewSite(mainLogDir, QStringLiteral("Demo1"), registry);
    // Snapshot of the registry bytes: each refusal below must leave them unchanged.
    const std::string settingsBefore = ReadBytes(dir.file("registry.reg"));
    // The message names the registered spelling and folder. A name that differs only in case adds
    // the parenthesis, while " Demo1 " is trimmed to the same name and does not.
    const QString refusal = "The site Demo1 is registered already, with the folder " + mainLogDir + "Demo1: ";
    struct Case {
        const char* what;
        std::function<void()> add;
        QString message;
    } cases[] = {
        {"by name", [&] { AddNewSite(mainLogDir, QStringLiteral("demo1"), registry); },
         refusal + "demo1 is not added (site names are the same whatever their case)"},
        {"by the same name", [&] { AddNewSite(mainLogDir, QStringLiteral(" Demo1 "), registry); },
         refusal + "Demo1 is not added"},
        {"a folder elsewhere", [&] { AddSiteFolder(Folder("other/DEMO1"), registry); },
         refusal + "DEMO1 is not added (site names are the same whatever their case)"},
        {"the registered folder", [&] { AddSiteFolder(Folder("logs/Demo1"), registry); }, refusal + "Demo1 is not added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.add();
            ADD_FAILURE() << "added";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(ReadBytes(dir.file("registry.reg")), settingsBefore);
        // The differently spelled folder demo1 is never made beside Demo1.
        EXPECT_FALSE(Exists(dir.path() + "logs/demo1"));
        EXPECT_EQ(ReadBytes(dir.path() + "other/DEMO1/site.ini"), "[Site]\nSiteID=2oth\n");
    }
    EXPECT_EQ(RegisteredSiteFolders(registry), QStringList{mainLogDir + "Demo1"});
}

TEST_F(SiteManagerTest, AnUnregisteredFolderOfTheNameInAnotherCaseIsTheNewSitesFolder) {
    dir.Write("logs/Farm2/site.ini", "[Site]\nSiteID=2frm\n");
    // The unregistered folder Farm2 matches "farm2" ignoring case. Its spelling becomes the name
    // and its site.ini gives the SiteID.
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("farm2"), registry);
    EXPECT_EQ(site.Name, "Farm2");
    EXPECT_EQ(site.SiteID, "2frm");
    EXPECT_FALSE(Exists(dir.path() + "logs/farm2"));
    EXPECT_EQ(Keys(), QStringList{"Farm2"});
}

TEST_F(SiteManagerTest, NewSiteNamesFollowTheWindowsRulesAndSayWhichOneTheyBreak) {
    struct Case {
        QString typed;
        QString message;
    } refused[] = {
        {"", "A site name cannot be empty"},
        {"   ", "A site name cannot be empty"},
        {"bin", "\"bin\" cannot be a site name: a folder named bin holds programs, never a site"},
        {" BIN ", "\"BIN\" cannot be a site name: a folder named bin holds programs, never a site"},
        {"..", "\"..\" cannot be a site name: it names a folder itself, not a folder of its own"},
        {"../outside", "\"../outside\" cannot be a site name: a site name is a folder name, without \"/\" or \"\\\""},
        {"a\\b", "\"a\\b\" cannot be a site name: a site name is a folder name, without \"/\" or \"\\\""},
        {"line\nbreak",
         "\"line\\nbreak\" cannot be a site name: it holds a control character (a line break, a tab)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        // SiteNameProblem returns exactly the message that AddNewSite throws. Names are trimmed
        // before checking, so " BIN " reports "BIN", and a line break is shown as \n.
        EXPECT_EQ(SiteNameProblem(c.typed), c.message);
        try {
            AddNewSite(mainLogDir, c.typed, registry);
            ADD_FAILURE() << "added";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_TRUE(Keys().isEmpty());
    // No refusal left anything in the log folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "logs"), {}), 0);

    // Blanks around a name are dropped, as the window drops them.
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("  Hill  "), registry);
    EXPECT_EQ(site.Name, "Hill");
    EXPECT_EQ(Keys(), QStringList{"Hill"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/Hill"));
}

TEST_F(SiteManagerTest, AFailedAddLeavesNoFolderNoFileAndNoRegistration) {
    // On a full disk (here: no file may grow), the site.ini cannot be
    // written: the folder made for it goes again.
    dir.Write("logs/Kept/readme.txt", "the user's");
    // A file-size limit of 0 makes every write that grows a file fail. Ignoring SIGXFSZ turns that
    // failure into an error return, "File too large", instead of killing the process.
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    QString newMessage, keptMessage;
    // Messages are only caught here, so the limits are restored before any check runs.
    try {
        AddNewSite(mainLogDir, QStringLiteral("Hill"), registry);
    } catch (const Error& e) {
        newMessage = e.Message();
    }
    try {
        AddNewSite(mainLogDir, QStringLiteral("Kept"), registry);
    } catch (const Error& e) {
        keptMessage = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(newMessage, "Cannot write " + mainLogDir + "Hill/site.ini: File too large");
    EXPECT_EQ(keptMessage, "Cannot write " + mainLogDir + "Kept/site.ini: File too large");
    // The folder made for Hill is removed again once its site.ini cannot be written.
    EXPECT_FALSE(Exists(dir.path() + "logs/Hill"));
    // A folder that was there stays as it was.
    std::vector<std::string> kept;
    // Kept existed before, so the failed add leaves it with only its own readme.txt.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "logs/Kept")) kept.push_back(e.path().filename());
    EXPECT_EQ(kept, std::vector<std::string>{"readme.txt"});
    EXPECT_TRUE(Keys().isEmpty());
}
