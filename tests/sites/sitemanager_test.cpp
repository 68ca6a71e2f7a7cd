// Adding and removing registered sites: which folders may be added, a new
// site by name, an existing folder, and removal that keeps the folder.
#include "sites/sitemanager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "recordingscreen.h"
#include "sites/sites.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

class SiteManagerTest : public ::testing::Test {
protected:
    SiteManagerTest() : registry(Q(dir.file("registry.reg"))) {
        std::filesystem::create_directories(dir.path() + "logs");
        mainLogDir = Q(dir.path() + "logs/");
    }
    QStringList Keys() const { return TIniReg(QStringLiteral("Sites"), registry).GetKeyNames(); }
    QString Value(const QString& site, const QString& name) const {
        return TIniReg(QStringLiteral("Sites\\") + site, registry).ReadString(name, QStringLiteral("<none>"));
    }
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

    EXPECT_EQ(CandidateSites(Folder("farms"), current),
              (QStringList{Folder("farms/.hidden"), Folder("farms/South"), Folder("farms/north")}));
    // The folder may be given with its closing "/".
    EXPECT_EQ(CandidateSites(Folder("farms/"), current).size(), 3);
    EXPECT_TRUE(CandidateSites(Folder("nowhere"), current).isEmpty());
}

TEST_F(SiteManagerTest, AddingByNameMakesTheFolderAndASiteIniHoldingOnlyItsSiteID) {
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("Hill Farm"), registry);
    EXPECT_EQ(site.Name, "Hill Farm");
    EXPECT_EQ(site.Path, mainLogDir);
    EXPECT_EQ(site.SiteID, "Hill Farm");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "logs/Hill Farm"));
    EXPECT_EQ(ReadBytes(dir.path() + "logs/Hill Farm/site.ini"), "[Site]\nSiteID=Hill Farm\n");
    EXPECT_EQ(Keys(), QStringList{"Hill Farm"});
    EXPECT_EQ(Value("Hill Farm", "Path"), mainLogDir);
    EXPECT_EQ(Value("Hill Farm", "SiteID"), "Hill Farm");
    // The site is listed at the next reading, with a site name shown as
    // the selector shows it.
    TProgramFolders folders{mainLogDir, Q(dir.path() + "drop/"), Q(dir.path() + "program/")};
    TSiteList sites = LoadSites(folders, registry);
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->DisplayName(), "Hill farm");
    EXPECT_EQ(sites[0]->SiteID, "Hill Farm");
}

TEST_F(SiteManagerTest, AddingByNameKeepsTheSiteIDOfAFolderThatHasOne) {
    dir.Write("logs/east/site.ini", "[Site]\nProcID=12\nSiteID=4est\n");
    const TAddedSite site = AddNewSite(mainLogDir, QStringLiteral("east"), registry);
    EXPECT_EQ(site.SiteID, "4est");
    EXPECT_EQ(Value("east", "SiteID"), "4est");
    EXPECT_EQ(ReadBytes(dir.path() + "logs/east/site.ini"), "[Site]\nProcID=12\nSiteID=4est\n");
}

TEST_F(SiteManagerTest, ANameThatIsNoPlainFolderNameRegistersNothing) {
    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("../outside"),
                                QStringLiteral("a/b"), QStringLiteral("line\nbreak")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(AddNewSite(mainLogDir, name, registry), Error);
    }
    EXPECT_TRUE(Keys().isEmpty());
    EXPECT_FALSE(Exists(dir.path() + "outside"));
}

TEST_F(SiteManagerTest, AFolderThatCannotBeMadeRegistersNothing) {
    dir.Write("logs/blocked", "a file where the folder would go");
    EXPECT_THROW(AddNewSite(mainLogDir, QStringLiteral("blocked"), registry), Error);
    EXPECT_TRUE(Keys().isEmpty());
}

TEST_F(SiteManagerTest, AnExistingFolderIsRegisteredUnderItsOwnSpellingWithItsSiteID) {
    dir.Write("farms/West Barn/site.ini", "[Site]\nSiteID=9wbn\n");
    const TAddedSite site = AddSiteFolder(Folder("farms/West Barn/"), registry);
    EXPECT_EQ(site.Name, "West Barn");
    EXPECT_EQ(site.Path, Folder("farms/"));
    EXPECT_EQ(site.SiteID, "9wbn");
    EXPECT_EQ(Value("West Barn", "Path"), Folder("farms/"));
    EXPECT_EQ(Value("West Barn", "SiteID"), "9wbn");
    EXPECT_EQ(RegisteredSiteFolders(registry), QStringList{Folder("farms/West Barn")});
    // Once registered it is no candidate and cannot be added again.
    EXPECT_TRUE(CandidateSites(Folder("farms"), RegisteredSiteFolders(registry)).isEmpty());
    EXPECT_THROW(AddSiteFolder(Folder("farms/West Barn"), registry), Error);
}

TEST_F(SiteManagerTest, FoldersThatAreNoSitesAreRefused) {
    dir.Write("farms/bin/site.ini", "[Site]\nSiteID=1bin\n");
    dir.Write("farms/empty/readme.txt", "");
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
    EXPECT_FALSE(RemoveSite(QStringLiteral("north"), registry));
    EXPECT_FALSE(RemoveSite(QString(), registry));
    EXPECT_EQ(Keys(), QStringList{"other"});
}
