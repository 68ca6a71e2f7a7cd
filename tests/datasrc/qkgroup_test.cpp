// Site sets: the main log folder and site lists from the settings file, and
// whole sites opened from the data-source lines of their site.ini.
#include "Qkgroup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Tvds.h"
#include "pipes.h"
#include "tempdir.h"

using namespace rillog;

namespace {

// The smallest CSV the tests open: a Date,Time header with one series, T1, and one row at 12:00 on
// 2005-03-01.
const char kCsvT1[] = "Date,Time,T1\n2005-03-01,12:00,1\n";

// Builds the tail that a "Bad DS spec" message carries when a data-source line splits into a count
// of fields other than four; e.g. kNotFour(3) gives " (3 fields, not the four
// folder,mask,sitefile,type)".
std::string kNotFour(int fields) {
    return " (" + std::to_string(fields) + " fields, not the four folder,mask,sitefile,type)";
}

class SiteSets : public ::testing::Test {
protected:
    // Points HOME at the temporary folder, minus the trailing "/" its path ends with, so expected
    // paths such as home_ + "/qklogging" get a single slash. It also clears XDG_CONFIG_HOME and
    // sets FALDMARK_REGISTRY to registry.reg in that folder, so each test sees only the settings
    // it writes there.
    void SetUp() override {
        home_ = home.path().substr(0, home.path().size() - 1);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("FALDMARK_REGISTRY", home.file("registry.reg").c_str(), 1);
    }
    // Each call replaces the whole file behind a REGEDIT4 header with CRLF line ends, so later
    // writes in a test drop earlier keys rather than adding to them.
    void WriteRegistry(const std::string& body) { home.Write("registry.reg", "REGEDIT4\r\n\r\n" + body); }
    // MainLogDir as Windows would write it, with "\" for every "/".
    void RegisterLogDir(const std::string& dir) {
        std::string value;
        for (char c : dir) value += c == '/' ? "\\\\" : std::string(1, c);
        WriteRegistry("[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n\"MainLogDir\"=\"" + value +
                      "\"\r\n");
    }
    // Root series names in index order, which the tests compare as whole lists.
    std::vector<std::string> Names(const TVDs& tree) {
        std::vector<std::string> names;
        for (int32_t k = 0; k < tree.RootWidth(); ++k) names.push_back(tree.RootSeriesName(k));
        return names;
    }

    TempDir home;
    std::string home_;
};

}  // namespace

// Every case that yields no usable string value falls back to home_ + "/qklogging". The value name
// is matched in any case, "~" is replaced by the home folder, and backslashes become slashes.
TEST_F(SiteSets, MainLogDirFromTheSettingsOrTheDefault) {
    const std::string settings = "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n";
    // Built with an explicit length (sizeof damaged - 1), so the embedded zero bytes stay in the
    // file and only the terminating zero is dropped.
    const char damaged[] = "\xFF\xFE[HKEY_CURRENT_USER\\Soft\0\0\"Main";
    struct Case {
        const char* what;
        std::string registry;  // "-": no file
        std::string expected;
    } cases[] = {
        {"no settings file", "-", home_ + "/qklogging"},
        {"empty file", "", home_ + "/qklogging"},
        {"damaged file", std::string(damaged, sizeof damaged - 1), home_ + "/qklogging"},
        {"empty value", settings + "\"MainLogDir\"=\"\"\r\n", home_ + "/qklogging"},
        {"not a string", settings + "\"MainLogDir\"=dword:00000001\r\n", home_ + "/qklogging"},
        {"other key", "[HKEY_CURRENT_USER\\Software\\Other\\Settings]\r\n\"MainLogDir\"=\"/x\"\r\n",
         home_ + "/qklogging"},
        {"Windows path", settings + "\"MainLogDir\"=\"d:\\\\logs\"\r\n", "d:/logs"},
        {"home folder", settings + "\"mainlogdir\"=\"~/farms\"\r\n", home_ + "/farms"},
    };
    for (const Case& c : cases) {
        // Removing first keeps one case's file from leaking into the next, and it makes the "-"
        // case really have no file. LoadQKSets() is called again each time so the new file is
        // read.
        std::remove(home.file("registry.reg").c_str());
        if (c.registry != "-") home.Write("registry.reg", c.registry);
        TVDs::LoadQKSets();
        EXPECT_EQ(TVDs::QKMainLogDir(), c.expected) << c.what;
    }
}

TEST_F(SiteSets, RegisteredSitesAreTheSubKeysOfSites) {
    // Only SetUp has run so far, so registry.reg does not exist yet.
    EXPECT_TRUE(TVDs::QKRegSites().empty());  // no settings file
    WriteRegistry("[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n\"MainLogDir\"=\"/x\"\r\n");
    EXPECT_TRUE(TVDs::QKRegSites().empty());  // no Sites key
    WriteRegistry(
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Demo1]\r\n"
        "\"Download\"=dword:00000001\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Big Farm]\r\n");
    // Sites come back in the order their keys appear in the file, not sorted. The Download value
    // under Demo1 adds no entry.
    EXPECT_EQ(TVDs::QKRegSites(), (std::vector<std::string>{"Demo1", "Big Farm"}));
}

// QKSiteDirs drops ".hidden" and the plain file notes.txt. With true it also drops Gamma, which
// has data but no site.ini; site.ini is found in any case, as beta's SITE.INI shows.
TEST_F(SiteSets, SiteDirsSkipDotFoldersFilesAndOptionallyFoldersWithoutSiteIni) {
    TempDir logs;
    logs.Write("Alpha/site.ini", "[Site]\n");
    logs.Write("beta/SITE.INI", "[Site]\n");  // written on Windows
    logs.Write("Gamma/data.csv", kCsvT1);
    logs.Write(".hidden/site.ini", "[Site]\n");
    logs.Write("notes.txt", "x");
    RegisterLogDir(logs.path());
    TVDs::LoadQKSets();
    EXPECT_EQ(TVDs::QKSiteDirs(false), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(TVDs::QKSiteDirs(true), (std::vector<std::string>{"Alpha", "beta"}));
}

// A name without a folder part is looked up under the registered main log folder in any case.
// Folder() keeps the case found on disk ("Farm1/"), even when the name was asked for as "farm1".
TEST_F(SiteSets, BareSiteNameIsLookedUpUnderTheMainLogFolder) {
    TempDir logs;
    logs.Write("Farm1/site.ini", "[DataSources]\nDS1=,*.csv,,csv\n");
    logs.Write("Farm1/a.csv", kCsvT1);
    RegisterLogDir(logs.path());
    for (const char* name : {"Farm1", "farm1"}) {  // a folder copied from Windows: any case
        std::unique_ptr<TVDs> site(TVDs::NewQKSource(nullptr, name, 0));
        ASSERT_NE(site, nullptr) << name;
        EXPECT_EQ(Names(*site), std::vector<std::string>{"T1"});
        EXPECT_EQ(site->Source(0)->Folder(), logs.path() + "Farm1/");
    }
    EXPECT_EQ(TVDs::QKMainLogDir(), logs.path());
    std::string why;
    EXPECT_EQ(TVDs::NewQKSource(nullptr, "Farm2", 0, &why), nullptr);
    EXPECT_EQ(why, "No series in DS: " + logs.path() + "Farm2/ (no site.ini)");
}

// An empty series list means the case expects no group and exactly the failure text in why. The
// trailing [Other] section holds DS9=x, a line that would fail as a bad spec, so passing cases
// also show that only [DataSources] is read.
TEST_F(SiteSets, DataSourceLines) {
    TempDir site, elsewhere;
    site.Write("a.csv", kCsvT1);
    site.Write("data/b.csv", "Date,Time,T2\n2005-03-01,12:00,2\n");
    site.Write("notes.txt", "just notes\n");
    elsewhere.Write("c.csv", "Date,Time,T3\n2005-03-01,12:00,3\n");
    const std::string other = elsewhere.path();
    struct Case {
        const char* what;
        std::string dataSources;
        std::vector<std::string> series;  // empty: no group
        std::string failure;
    } cases[] = {
        {"empty folder: the site folder", "DS1=,*.csv,,csv", {"T1"}, ""},
        {"relative folder", "DS1=data,*.csv,,CSV", {"T2"}, ""},
        {"Windows relative folder", "DS1=data\\,*.CSV,,csv", {"T2"}, ""},
        {"quoted field", "DS1=\"data\",*.csv,,csv", {"T2"}, ""},
        {"absolute folder", "DS1=" + other + ",*.csv,,csv", {"T3"}, ""},
        {"two lines", "DS1=,*.csv,,csv\nDS2=data,*.csv,,csv", {"T1", "T2"}, ""},
        {"repeated key: the first wins", "DS1=,*.csv,,csv\nds1=data,*.csv,,csv", {"T1"}, ""},
        {"a line without source is passed over", "DS1=,*.csv,,xyz\nDS2=,*.csv,,\nDS3=data,*.csv,,csv", {"T2"}, ""},
        {"log-file line without log files", "DS1=,*.csv,,csv\nDS2=,*.qkd,999.ste,ste", {"T1"}, ""},
        {"three fields fail the group", "DS1=,*.csv,,csv\nDS2=data,*.csv,csv", {},
         "Bad DS spec: " + site.path() + " - DS2=data,*.csv,csv" + kNotFour(3)},
        {"five fields", "DS1=,*.csv,,csv,x", {}, "Bad DS spec: " + site.path() + " - DS1=,*.csv,,csv,x" + kNotFour(5)},
        {"line without =", "DS1=,*.csv,,csv\nJunk", {}, "Bad DS spec: " + site.path() + " - Junk=" + kNotFour(0)},
        {"no files", "DS1=,*.dbf,,csv", {}, "No series in DS: " + site.path() + " (DS1=,*.dbf,,csv: no file matches " + site.path() + "*.dbf)"},
        {"no usable file, the first line's reason", "DS1=,*.txt,,csv\nDS2=,*.qkd,999.ste,ste", {},
         "No series in DS: " + site.path() + " (DS1=,*.txt,,csv: no usable CSV file: 1 match " + site.path() +
             "*.txt; the first, notes.txt, has a header of fewer than three fields)"},
        {"missing site file", "DS1=,*.qkd,999.ste,ste", {},
         "No series in DS: " + site.path() + " (DS1=,*.qkd,999.ste,ste: site file " + site.path() + "999.ste not found)"},
        {"no lines and no ProcID", "", {}, "No series in DS: " + site.path() + " (no data-source lines and no ProcID)"},
    };
    for (const Case& c : cases) {
        // The same folder is reused, so only site.ini changes between cases.
        site.Write("site.ini", "[Site]\nName=Test\n[DataSources]\n" + c.dataSources + "\n[Other]\nDS9=x\n");
        std::string why;
        std::unique_ptr<TVDs> group(TVDs::NewQKSource(nullptr, site.path(), 0, &why));
        if (c.series.empty()) {
            EXPECT_EQ(group, nullptr) << c.what;
            EXPECT_EQ(why, c.failure) << c.what;
            continue;
        }
        ASSERT_NE(group, nullptr) << c.what << ": " << why;
        EXPECT_EQ(Names(*group), c.series) << c.what;
        EXPECT_EQ(group->SourceType(), kKindGroup);
        // In these cases each usable line gives one series, and the group reports one source more
        // than that; e.g. "two lines" gives 3.
        EXPECT_EQ(group->NumSources(), static_cast<int32_t>(c.series.size()) + 1) << c.what;
    }
}

// The ini has a mixed-case name and section, CRLF line ends, spaces around "=" and the fields, and
// a quoted folder ending in a backslash. Its folder byte is Windows-1252, but the folder on disk
// is named in UTF-8, so the match needs that conversion.
TEST_F(SiteSets, WindowsSiteIniWithCrLfAnd1252) {
    TempDir site;
    site.Write("Stall S\xC3\xBC" "d/a.csv", kCsvT1);  // the folder name on disk is UTF-8
    site.Write("Site.INI", "[datasources]\r\nDS1 = \"Stall S\xFC" "d\\\" , *.csv , , csv \r\n");
    std::string why;
    std::unique_ptr<TVDs> group(TVDs::NewQKSource(nullptr, site.path(), 0, &why));
    ASSERT_NE(group, nullptr) << why;
    EXPECT_EQ(group->Source(0)->Folder(), site.path() + "Stall S\xC3\xBC" "d/");
}

// A default line built from ProcID (DS1=,*.qkd,<ProcID>.ste,ste) is used only when [DataSources]
// has no lines. An empty ProcID or an empty ini gives no lines.
TEST_F(SiteSets, ProcIdGivesTheDefaultLineWhenThereAreNoDataSources) {
    struct Case {
        const char* ini;
        std::vector<std::string> lines;
    } cases[] = {
        {"[Site]\nProcID=123\n", {"DS1=,*.qkd,123.ste,ste"}},
        {"[Site]\nProcID=123\n[DataSources]\n", {"DS1=,*.qkd,123.ste,ste"}},
        {"[Site]\nProcID=123\n[DataSources]\nA=,*.csv,,csv\n", {"A=,*.csv,,csv"}},
        {"[Site]\nProcID=\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        IniReader ini;
        ini.Parse(c.ini);
        EXPECT_EQ(QKDataSourceLines(ini), c.lines) << c.ini;
    }
}

// An empty field means the site folder itself, and relative fields are joined to it with ".." kept
// as written. Fields starting with "/", a drive letter or "\\\\" are taken as they are.
// Backslashes become slashes, and every result ends in "/".
TEST(SiteSetFolders, DataSourceFolderRule) {
    struct Case {
        const char *field, *folder;
    } cases[] = {
        {"", "/farm/"},
        {"data", "/farm/data/"},
        {"sub\\dir", "/farm/sub/dir/"},
        {"..\\shared", "/farm/../shared/"},
        {"/var/logs", "/var/logs/"},
        {"c:\\data", "c:/data/"},
        {"\\\\server\\share", "//server/share/"},
    };
    for (const Case& c : cases) EXPECT_EQ(QKSourceFolder("/farm/", c.field), c.folder) << c.field;
}

TEST_F(SiteSets, GroupUnderAParentSharesItsRegistryAndABadSiteLeavesItUntouched) {
    TempDir first, site;
    first.Write("a.csv", "Date,Time,T0\n2005-03-01,11:00,0\n");
    site.Write("a.csv", kCsvT1);
    site.Write("data/b.csv", "Date,Time,T2\n2005-03-02,12:00,2\n");
    std::unique_ptr<TVDs> root(TVDs::NewSource(nullptr, first.path(), "*.csv", "", "csv", 0));
    ASSERT_NE(root, nullptr);

    // DS2 has only two fields, so the whole site is refused and the root keeps its one series and
    // one source.
    site.Write("site.ini", "[DataSources]\nDS1=,*.csv,,csv\nDS2=data,*.csv\n");
    EXPECT_EQ(TVDs::NewQKSource(root.get(), site.path(), 1), nullptr);
    EXPECT_EQ(root->RootWidth(), 1);
    EXPECT_EQ(root->NumSources(), 1);

    site.Write("site.ini", "[DataSources]\nDS1=,*.csv,,csv\nDS2=data,*.csv,,csv\n");
    // Only a raw pointer is kept; the test never deletes it.
    TVDs* group = TVDs::NewQKSource(root.get(), site.path(), 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(root->NumSources(), 2);
    // The new group is source 0 of the root, but the root's series still list T0 first, so series
    // order does not follow source order.
    EXPECT_EQ(root->Source(0), group);
    EXPECT_EQ(group->NumSources(), 3);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"T0", "T1", "T2"}));
    // T1 belongs to the group's series, which is why RootSeriesGroup(1) is 1.
    EXPECT_EQ(root->RootSeriesGroup(1), 1);
    // The group counts for the kind mask but has no span of its own.
    EXPECT_EQ(group->Start(-1), 38412.5);
    EXPECT_EQ(group->End(kKindGroup), kNoEnd);
    EXPECT_EQ(root->Start(-1), 38412.0 + 11.0 / 24);
}

TEST_F(SiteSets, APipeNamedSiteIniIsNoSiteIni) {
    TempDir site;
    site.Write("a.csv", kCsvT1);
    ASSERT_TRUE(MakePipe(site.file("site.ini")));
    std::string why;
    TVDs* tree = nullptr;
    // The helper checks that opening the site does not block on the pipe that stands where
    // site.ini would be.
    EXPECT_TRUE(FinishesWithoutWaitingOnPipes([&] { tree = TVDs::NewQKSource(nullptr, site.path(), 0, &why); },
                                              {site.file("site.ini")}));
    EXPECT_EQ(tree, nullptr);
    // Deleting a null pointer does nothing; the delete only matters if a tree was wrongly
    // returned.
    delete tree;
    EXPECT_EQ(why, "No series in DS: " + site.path() + " (no site.ini)");
}
