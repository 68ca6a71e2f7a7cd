// Commands that read a site leave its log files alone: a log file is deleted
// only by the program's clean-up on closing a site and by rillog cleanup,
// and only when a later file covers it whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "clirun.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> LogFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".qkd") names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(ReadOnlyCommands, NeverDeleteALogFileThatALaterOneCovers) {
    TempDir dir;
    const std::string farm = dir.path() + "Demo1";
    ASSERT_EQ(std::system((std::string(FARMGEN_CLI) + " demo '" + farm + "' > /dev/null").c_str()), 0);
    // A second copy of a download: the later of the two covers the other
    // whole, channels and all, so a clean-up would delete one.
    const std::set<std::string> generated = LogFiles(farm);
    ASSERT_FALSE(generated.empty());
    fs::copy_file(farm + "/" + *generated.begin(), farm + "/copy.qkd");
    const std::set<std::string> before = LogFiles(farm);

    const std::string site = "'" + farm + "'";
    for (const std::string& args :
         {"series " + site, "report " + site + " H1", "overview " + site + " --period 7",
          "eval " + site + " H1 \"@AVE(#TEMP)\" --from 2025-02-20 --days 2", "batch list " + site + " H1"}) {
        CliRun r = Cli(dir, args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
        EXPECT_EQ(LogFiles(farm), before) << args;
    }
    for (const std::string& args : {"series " + site + "/csvdata", "span " + site + "/csvdata",
                                    "series '" + farm + ",*.qkd,1dmo.ste,STE'", "span '" + farm + ",*.qkd,1dmo.ste,STE'",
                                    "open " + site}) {
        std::string cmd = std::string(RILLOG_CLI) + " " + args + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << args;
        EXPECT_EQ(LogFiles(farm), before) << "rillog " << args;
    }

    // Asked to clean up, rillog deletes the copy's twin, and nothing else.
    std::string cmd = std::string(RILLOG_CLI) + " cleanup " + site + " 1dmo.ste > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(LogFiles(farm).size(), before.size() - 1);
}
