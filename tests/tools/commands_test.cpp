// The commands: farmgen writing sites, rillog listing site files and
// cleaning log folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "farms.h"
#include "logwriter.h"
#include "shellrun.h"
#include "tempdir.h"
#include "util/files.h"

using namespace rillog;

namespace {

// Merges the command's messages into its output, so a test can search both in one string.
std::string RunCommand(const std::string& cmd, int* status = nullptr) { return RunShell(cmd + " 2>&1", status); }

}  // namespace

// The first demo run fills the folder. A second run into the same folder, now holding a stray
// file, must end with status 1. With --replace the stray file goes and the three daily files of
// --days 3 are written. A site with 9 sensors is a usage error, status 2, naming the option.
TEST(Commands, FarmgenRefusesAFolderThatIsNotEmptyUnlessReplacing) {
    TempDir dir;
    int status = -1;
    std::string folder = dir.path() + "Demo1";
    RunCommand(std::string(FARMGEN_CLI) + " demo " + folder + " --days 2", &status);
    ASSERT_EQ(status, 0);
    dir.Write("Demo1/stale.qkd", "old");
    std::string out = RunCommand(std::string(FARMGEN_CLI) + " demo " + folder + " --days 2", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("not empty"), std::string::npos) << out;
    out = RunCommand(std::string(FARMGEN_CLI) + " demo " + folder + " --days 3 --replace", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(FileExists(folder + "/stale.qkd"));
    EXPECT_EQ(FindFiles(folder, "*.qkd").size(), 3u);
    out = RunCommand(std::string(FARMGEN_CLI) + " site " + dir.path() + "g --sensors 9", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("--sensors"), std::string::npos) << out;
}

TEST(Commands, TheDemoFarmEndsYesterdayUnlessAnEndIsGiven) {
    TempDir dir;
    // rillog span reads the folder as a source given as folder, file pattern, site file and type,
    // and prints start, end, file count and source count.
    auto span = [&](const std::string& folder) {
        return RunCommand(std::string(RILLOG_CLI) + " span '" + folder + ",*.qkd,1dmo.ste,STE'");
    };
    int status = -1;
    std::string out = RunCommand(std::string(FARMGEN_CLI) + " demo " + dir.path() + "fixed --days 3 --end 2025-04-01", &status);
    ASSERT_EQ(status, 0) << out;
    // Three days ending on 2025-04-01 start on 2025-03-30, and the last record lies at the
    // midnight after the end day, 2025-04-02 00:00.
    EXPECT_EQ(span(dir.path() + "fixed"), "start,2025-03-30 00:00:00\nend,2025-04-02 00:00:00\nfiles,3\nsources,1\n");

    // By default the last record falls at today's midnight: yesterday is
    // the last whole day, as after a farm's night download.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    out = RunCommand(std::string(FARMGEN_CLI) + " demo " + dir.path() + "current --days 3", &status);
    ASSERT_EQ(status, 0) << out;
    out = span(dir.path() + "current");
    EXPECT_NE(out.find("\nend," + std::string(today) + " 00:00:00\n"), std::string::npos) << out << today;

    // Giving both --start and --end, or an end date not written as year-month-day, is a usage
    // error with status 2.
    out = RunCommand(std::string(FARMGEN_CLI) + " demo " + dir.path() + "both --start 2025-03-01 --end 2025-04-01", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("--start or --end"), std::string::npos) << out;
    out = RunCommand(std::string(FARMGEN_CLI) + " demo " + dir.path() + "bad --end 1.4.2025", &status);
    EXPECT_EQ(status, 2);
}

TEST(Commands, SiteListsTheSiteFile) {
    TempDir dir;
    int status = -1;
    RunCommand(std::string(FARMGEN_CLI) + " demo " + dir.path() + "d --days 1", &status);
    ASSERT_EQ(status, 0);
    std::string ste = dir.path() + "d/1dmo.ste";
    std::string text = RunCommand(std::string(RILLOG_CLI) + " site " + ste + " --text", &status);
    EXPECT_EQ(status, 0);
    // rfind from position 0 only matches at the start, so this tests that the listing begins with
    // the site name, its description and the unit program table.
    EXPECT_EQ(text.rfind("Demo1\nFaldmark demo farm\n\nUNIT PROGRAM\n  1  003-012 BROILER", 0), 0u) << text;
    EXPECT_NE(text.find("   1/1       H1TEMP      TS4-C     YES\n"), std::string::npos) << text;
    std::string xml = RunCommand(std::string(RILLOG_CLI) + " site " + ste + " --xml", &status);
    EXPECT_NE(xml.find("<ASM unit=\"2\" airspace=\"2\" msg=\"4\" name=\"H4BIRDS\" exp=\"0\" units=\" \" logged=\"1\"/>"),
              std::string::npos)
        << xml;
    std::string csv = RunCommand(std::string(RILLOG_CLI) + " site " + ste + " --csv", &status);
    // The csv listing begins with an empty line, then one line per unit.
    EXPECT_EQ(csv.rfind("\n1,003-012,BROILER\n2,003-012,BROILER\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\nH4BIRDS,ASM2/2/4,ASM,2,2,4\n"), std::string::npos) << csv;

    // A 90-byte file of zeros is refused as a site file, and so is a file that does not exist;
    // both end with status 1.
    dir.Write("short.ste", std::string(90, '\0'));
    RunCommand(std::string(RILLOG_CLI) + " site " + dir.path() + "short.ste", &status);
    EXPECT_EQ(status, 1);
    RunCommand(std::string(RILLOG_CLI) + " site " + dir.path() + "none.ste", &status);
    EXPECT_EQ(status, 1);
}

TEST(Commands, CleanupSaysWhatItDeleted) {
    TempDir dir;
    TDateTime start = 0;
    EncodeDate(2025, 2, 1, start);
    auto farm = farmgen::BuildDemoFarm(start, 3, 1);
    farmgen::TFileLayout layout = farmgen::DemoLayout(1);
    ASSERT_EQ(farmgen::WriteFarm(*farm, dir.path(), layout), 3);
    // A longer download, from 20:00 on the first day to 00:30 on the third,
    // holds all of the second daily file (21:00 to a little after midnight).
    const size_t first = 20 * 60, last = 2 * 1440 + 30, channels = farm->channels.size();
    farmgen::TLogSpec spec;
    spec.channels = farm->channels;
    // Rows are minutes from start and raw holds every channel for each row: 20:00 on day one is
    // row 1200, 00:30 on day three is 2 × 1440 + 30 = 2910, so the file takes 2910 − 1200 + 1 =
    // 1711 rows from offset 1200 × channels.
    spec.values = farm->raw.data() + first * channels;
    spec.rows = last - first + 1;
    spec.interval = 60;
    // The file's stamp is the time of its last row, 2910 minutes after start.
    spec.stamp = farmgen::StampOf(start) + static_cast<uint32_t>(last * 60);
    size_t kept = 0;
    ASSERT_TRUE(farmgen::WriteLogFile(dir.file("1dmo-long.log"), spec, &kept));
    // kept tells how many rows WriteLogFile wrote; all of them are needed for the long file to
    // cover the whole second daily file.
    ASSERT_EQ(kept, spec.rows);
    int status = -1;
    // Cleanup deletes the daily file whose span the long file covers, the one of 2025-02-02,
    // leaving two daily files and the long one.
    std::string out = RunCommand(std::string(RILLOG_CLI) + " cleanup " + dir.path() + " 1dmo.ste", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("deleted 1dmo-20250202.qkd\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1 log file deleted, 3 left"), std::string::npos) << out;
    // A second run, with --check, finds nothing more to delete.
    out = RunCommand(std::string(RILLOG_CLI) + " cleanup --check " + dir.path() + " 1dmo.ste", &status);
    EXPECT_NE(out.find("0 log files deleted, 3 left"), std::string::npos) << out;
    // A site file that does not exist gives status 1.
    out = RunCommand(std::string(RILLOG_CLI) + " cleanup " + dir.path() + " missing.ste", &status);
    EXPECT_EQ(status, 1);
}
