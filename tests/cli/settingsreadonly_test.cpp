// Commands that only read leave the settings file as it was: not created,
// not rewritten, no lock file beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "clirun.h"
#include "tempdir.h"

namespace {

// Reads the whole file as bytes. A missing file gives an empty string, because the stream then has
// nothing to copy.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The exact bytes of a settings file that holds only its Settings key. A case with settingsFile
// set writes these bytes first and then expects them back unchanged after the command.
const char* kSettingsOnly =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n"
    "\"ReportInterval\"=dword:00000384\n\n";

}  // namespace

TEST(CliReadOnly, ReadingCommandsNeitherCreateNorChangeTheSettingsFile) {
    // One command run against a given start state. A status of -1 means the exit status is not
    // checked; only the settings file and its lock are judged.
    struct Case {
        const char* what;
        bool settingsFile;  // a settings file with only its Settings key exists
        std::string args;
        int status;
    };
    TempDir dir;
    dir.Write("farm/a.csv", "Date,Time,T\n2025-03-01,00:00,1\n");
    dir.Write("farm/site.ini", "[DataSources]\nDS1=,*.csv,,csv\n");
    // A 19-byte input for the decrypt cases. Those cases check only what decrypt does to the
    // settings file, not whether it succeeds.
    dir.Write("cipher.dat", std::string(19, 'x'));
    const Case cases[] = {
        {"failed site lookup, no file", false, "eval nosuchsite House T --from 2025-03-01 --days 1", 1},
        {"failed site lookup", true, "eval nosuchsite House T --from 2025-03-01 --days 1", 1},
        {"decrypt with the stored password, no file", false, "decrypt '" + dir.file("cipher.dat") + "' '" +
                                                                 dir.file("plain.txt") + "'", -1},
        {"decrypt with the stored password", true, "decrypt '" + dir.file("cipher.dat") + "' '" +
                                                       dir.file("plain.txt") + "'", -1},
        {"series of a folder, no file", false, "series '" + dir.file("farm") + "'", 0},
    };
    const std::string settings = dir.file("registry.reg");
    for (const Case& c : cases) {
        // The file and its lock are removed before every case. Without this, what one case leaves
        // behind would decide the next case's checks.
        std::filesystem::remove(settings);
        std::filesystem::remove(settings + ".lock");
        if (c.settingsFile) dir.Write("registry.reg", kSettingsOnly);
        CliRun r = Cli(dir, c.args);
        // Cases with status -1 skip this check.
        if (c.status >= 0) {
            EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        }
        if (c.settingsFile) {
            EXPECT_EQ(Slurp(settings), kSettingsOnly) << c.what;  // no empty Sites key, nothing else
        } else {
            EXPECT_FALSE(std::filesystem::exists(settings)) << c.what;
        }
        // A lock left beside the settings file would show that a reading command took the write
        // lock, even with no file there.
        EXPECT_FALSE(std::filesystem::exists(settings + ".lock")) << c.what;
    }
}
