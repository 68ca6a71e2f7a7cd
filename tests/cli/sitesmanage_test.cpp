// faldmark-cli sites add, add-new and remove, and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "clirun.h"
#include "confined.h"
#include "tempdir.h"
#include "testfiles.h"

namespace {

// Single-quotes a path so the shell command line takes it as one word.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

TEST(CliSites, SitesAreAddedAndRemovedWithoutAWindow) {
    TempDir dir;
    // The main logging directory is the default one in the home folder.
    const std::string logDir = dir.path() + "home/Faldmark/Data/";
    // north is a site folder with its own SiteID. bin also has a site.ini but is refused later for
    // its name.
    dir.Write("farms/north/site.ini", "[Site]\nSiteID=7nth\n");
    dir.Write("farms/bin/site.ini", "[Site]\nSiteID=1bin\n");

    CliRun r = Cli(dir, "sites add-new Hill", true);
    EXPECT_EQ(r.status, 0) << r.err;
    // add-new makes the folder under the log directory and writes a site.ini whose SiteID is the
    // site's name.
    EXPECT_EQ(r.out, "added Hill (" + logDir + "Hill, SiteID Hill)\n");
    EXPECT_EQ(ReadBytes(logDir + "Hill/site.ini"), "[Site]\nSiteID=Hill\n");

    r = Cli(dir, "sites add " + Quoted(dir.path() + "farms/north"), true);
    EXPECT_EQ(r.status, 0) << r.err;
    // add takes the site name from the folder name and the SiteID from the folder's site.ini.
    EXPECT_EQ(r.out, "added north (" + dir.path() + "farms/north, SiteID 7nth)\n");

    r = Cli(dir, "sites", true);
    EXPECT_EQ(r.status, 0) << r.err;
    // The folder added as north is listed as North. Each folder is shown with a trailing slash.
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\n"
                     "Hill," + logDir + "Hill/,Hill,no,no\n"
                     "North," + dir.path() + "farms/north/,7nth,no,no\n");
    // Sites waiting for their first download are no fault.
    EXPECT_EQ(r.err, "");

    // Refused: a bin folder, a folder registered already, a name with a
    // separator, wrong use.
    const struct {
        std::string args;
        // 2 for wrong use of the command, 1 for a refused request.
        int status;
        std::string message;
    } refused[] = {
        {"sites add " + Quoted(dir.path() + "farms/bin"), 1, "is no site folder"},
        {"sites add " + Quoted(dir.path() + "farms/north"), 1, "is registered already"},
        {"sites add-new ../outside", 1, "\"../outside\" cannot be a site name: a site name is a folder name"},
        {"sites add-new ' bin'", 1, "\"bin\" cannot be a site name: a folder named bin holds programs"},
        {"sites add-new hill", 1, "The site Hill is registered already, with the folder " + logDir + "Hill: hill is not added"},
        {"sites remove nowhere", 1, "no site named nowhere is registered"},
        {"sites add", 2, "sites takes no arguments, or add FOLDER"},
        {"sites drop Hill", 2, "sites takes no arguments, or add FOLDER"},
    };
    // Every refused command prints nothing to stdout and leaves the list as it was.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args);
        r = Cli(dir, c.args, true);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // Removing keeps the folder and its files; names compare ignoring case.
    r = Cli(dir, "sites remove NORTH", true);
    EXPECT_EQ(r.status, 0) << r.err;
    // The reply echoes the name as typed. The site was found by its name regardless of case.
    EXPECT_EQ(r.out, "removed NORTH (its folder is kept)\n");
    EXPECT_EQ(ReadBytes(dir.path() + "farms/north/site.ini"), "[Site]\nSiteID=7nth\n");
    r = Cli(dir, "sites", true);
    // Only Hill remains after the removal.
    EXPECT_EQ(r.out, "name,folder,siteid,sitefiles,download\nHill," + logDir + "Hill/,Hill,no,no\n");
}

TEST(CliSites, VersionTellsTheProgramAndTheLibrary) {
    TempDir dir;
    CliRun r = Cli(dir, "--version", true);
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind from position 0 checks only that the output starts with this text.
    EXPECT_EQ(r.out.rfind("faldmark-cli 1.", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nlibrillog "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(CliSites, AddNewOnAFullDiskLeavesNothingBehind) {
    TempDir dir;
    const std::string logDir = dir.path() + "home/Faldmark/Data/";
    std::filesystem::create_directories(logDir);
    // Nothing may grow: the site.ini of the new site cannot be written.
    CliRun r = CliConfined(dir, FileSizeLimit(0) + "exec \"$@\"\n", "sites add-new Hill", false, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "faldmark-cli: Cannot write " + logDir + "Hill/site.ini: File too large\n");
    EXPECT_FALSE(std::filesystem::exists(logDir + "Hill"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("registry.reg")));
    // With room, the same command works.
    r = Cli(dir, "sites add-new ' Hill '", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "added Hill (" + logDir + "Hill, SiteID Hill)\n");
}
