// The files faldmark-cli writes: whole or not at all (the old file stays
// when a write fails, and the command fails with the system's reason),
// through the links users keep, into what /dev/stdout stands for, and with
// a plain reason for folders that are missing or read-only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clirun.h"
#include "confined.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// House 1 (H1) logs H1TEMP and H1WATER every hour from 2025-03-01 to
// 2025-03-10; the report has one column, which reads the property Head, and
// the chart group Climate one chart.
class FilesWritten : public ::testing::Test {
protected:
    void SetUp() override {
        std::string csv = "Date,Time,H1TEMP,H1WATER\n";
        for (int day = 1; day <= 10; ++day)
            for (int hour = 0; hour < 24; ++hour) {
                char line[64];
                std::snprintf(line, sizeof line, "2025-03-%02d,%02d:00,%d,%d\n", day, hour, 20 + day, day * 24 + hour);
                csv += line;
            }
        dir.Write("farm/data.csv", csv);
        dir.Write("farm/site.ini",
                  "[Site]\nProcID=1\nReportCols=Temp\nCharts=Climate\n[DataSources]\nDS1=,*.csv,,csv\n"
                  "[Airspaces]\nA1=House 1 (H1)\n"
                  "[Report Columns]\nTemp=@DIV(@AVE(#TEMP),~Head)[1,C,Mean temperature,,,]\n"
                  "[Climate]\nTemps=Temperature,C,,,100(Temp)\n[Chart Series]\nTemp=#TEMP[0,2,Left,4]\n");
        fs::create_directories(dir.path() + "out");
    }

    std::string Farm() const { return "'" + dir.path() + "farm'"; }
    std::string Out(const std::string& name) const { return dir.path() + "out/" + name; }

    // Each command that writes a file the user names, writing into path.
    struct Writer {
        const char* what;
        std::string args;
    };
    std::vector<Writer> Writers(const std::string& path) const {
        const std::string quoted = "'" + path + "'";
        return {
            {"export", "export " + Farm() + " --from 2025-03-01 --to 2025-03-09 --interval 60 " + quoted},
            {"report --print", "report " + Farm() + " H1 --print " + quoted},
            {"report --save-data", "report " + Farm() + " H1 --save-data " + quoted},
            {"chart --out", "chart " + Farm() + " H1 Climate --days 3 --out " + quoted + ".png"},
        };
    }

    TempDir dir;
};

}  // namespace

TEST_F(FilesWritten, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    for (const Writer& w : Writers(Out("kept"))) {
        SCOPED_TRACE(w.what);
        const std::string target = Out(w.what == std::string("chart --out") ? "kept.png" : "kept");
        fs::remove_all(dir.path() + "out");
        dir.Write("out/" + fs::path(target).filename().string(), "the old file");
        // No file may grow beyond 0 bytes: every write fails as on a full disk.
        CliRun r = CliConfined(dir, FileSizeLimit(0) + "exec \"$@\"\n", w.args, false);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("Cannot write " + target + ": File too large"), std::string::npos) << r.err;
        EXPECT_EQ(FileText(target), "the old file");
        EXPECT_EQ(Entries(dir.path() + "out"), std::vector<std::string>{fs::path(target).filename().string()})
            << "no temporary file left";
    }
}

TEST_F(FilesWritten, OnAFullDiskTheSystemsReasonIsGivenAndTheOldFileStays) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    const std::string kept = dir.path() + "kept/";
    for (const Writer& w : Writers(Out("x.pdf"))) {
        if (w.what == std::string("report --save-data")) continue;  // a few bytes fit
        SCOPED_TRACE(w.what);
        const std::string name = w.what == std::string("chart --out") ? "x.pdf.png" : "x.pdf";
        fs::remove_all(kept);
        fs::create_directories(kept);
        // A disk of two pages with the old file on one; what is there after
        // the command is copied out of the mount.
        const std::string script = "mount -t tmpfs -o size=8k tmpfs '" + dir.path() + "out' || exit 99\n"
                                   "printf 'the old file' > '" + Out(name) + "'\n"
                                   "\"$@\"; status=$?\n"
                                   "cp -a '" + dir.path() + "out/.' '" + kept + "'\n"
                                   "exit $status\n";
        CliRun r = CliConfined(dir, script, w.args, true);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("Cannot write " + Out(name) + ": No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(Entries(kept), std::vector<std::string>{name});
        EXPECT_EQ(FileText(kept + name), "the old file");
    }
}

TEST_F(FilesWritten, APrintoutThatCannotBeWrittenSaysWhyAndNothingElse) {
    fs::create_directories(dir.path() + "locked");
    struct Case {
        const char* what;
        std::string script, path;
        int status;
        std::string err;  // the whole of stderr: no warning of Qt's beside it
        bool privateMounts;
    } cases[] = {
        {"missing folder", "exec \"$@\"\n", dir.path() + "nowhere/r.pdf", 1,
         "faldmark-cli: Cannot write " + dir.path() + "nowhere/r.pdf: the folder " + dir.path() +
             "nowhere does not exist\n",
         false},
        {"empty name", "exec \"$@\"\n", "", 2, "faldmark-cli: report --print needs the name of the PDF file to print into\n",
         false},
        {"read-only folder",
         "mount --bind '" + dir.path() + "locked' '" + dir.path() + "locked' && mount -o remount,ro,bind '" +
             dir.path() + "locked' || exit 99\nexec \"$@\"\n",
         dir.path() + "locked/r.pdf", 1,
         "faldmark-cli: Cannot write " + dir.path() + "locked/r.pdf: the folder " + dir.path() + "locked is read-only\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.privateMounts && !PrivateMountsWork()) continue;
        CliRun r = CliConfined(dir, c.script, "report " + Farm() + " H1 --print '" + c.path + "'", c.privateMounts);
        EXPECT_EQ(r.status, c.status);
        // Usage follows a refused name.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        if (c.status == 1) {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(FilesWritten, SaveDataMakesItsFolderAsExportDoes) {
    const std::string path = dir.path() + "new/folder/report.csv";
    CliRun r = Cli(dir, "report " + Farm() + " H1 --save-data '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path + "\n");
    EXPECT_EQ(Lines(FileText(path)), 6);
}

TEST_F(FilesWritten, StandardOutputIsWrittenWhereverTheShellPointsIt) {
    // /dev/stdout leads to the shell's file, a regular file: written there,
    // never replaced by a file of the program's.
    const std::string file = Out("from-stdout.csv");
    CliRun r = CliConfined(dir, "exec \"$@\" > '" + file + "'\n",
                           "report " + Farm() + " H1 --save-data /dev/stdout", false);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = FileText(file);
    EXPECT_EQ(text.substr(0, text.find('\n')), ",Temp");
    EXPECT_EQ(Lines(text), 7);  // the heading, the five views and the name printed
    EXPECT_TRUE(fs::is_symlink("/dev/stdout") || fs::exists("/dev/stdout"));
}

TEST_F(FilesWritten, FilesTheUserKeepsAsLinksAreWrittenThroughThem) {
    // The user's files live in a dotfiles folder; the names the program
    // writes are links to them.
    fs::create_directories(dir.path() + "dotfiles");
    dir.Write("dotfiles/site.ini", FileText(dir.path() + "farm/site.ini"));
    fs::remove(dir.path() + "farm/site.ini");
    fs::create_symlink(dir.path() + "dotfiles/site.ini", dir.path() + "farm/site.ini");
    dir.Write("dotfiles/registry.reg", "REGEDIT4\n\n");
    fs::create_symlink(dir.path() + "dotfiles/registry.reg", dir.path() + "registry.reg");
    for (const char* name : {"export.csv", "saved.csv", "printed.pdf"}) {
        dir.Write(std::string("dotfiles/") + name, "old");
        fs::create_symlink(dir.path() + "dotfiles/" + name, Out(name));
    }

    const struct {
        std::string args, link, lookFor;
    } cases[] = {
        {"export " + Farm() + " --from 2025-03-01 --to 2025-03-01 '" + Out("export.csv") + "'", Out("export.csv"),
         "DATE,TIME,H1TEMP"},
        {"report " + Farm() + " H1 --save-data '" + Out("saved.csv") + "'", Out("saved.csv"), ",Temp"},
        {"report " + Farm() + " H1 --print '" + Out("printed.pdf") + "'", Out("printed.pdf"), "%PDF-"},
        {"properties " + Farm() + " H1 Head=40", dir.path() + "farm/site.ini", "[House 1]\nHead=40"},
        {"sites add " + Farm(), dir.path() + "registry.reg", "SiteID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        CliRun r = Cli(dir, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(c.link));
        const std::string target = fs::read_symlink(c.link).string();
        EXPECT_NE(FileText(target).find(c.lookFor), std::string::npos) << FileText(target);
    }
    // Nothing of the program's beside the links but the locks of the
    // settings files, which lie beside what they guard.
    EXPECT_EQ(Entries(dir.path() + "out"), (std::vector<std::string>{"export.csv", "printed.pdf", "saved.csv"}));
    EXPECT_TRUE(fs::exists(dir.path() + "dotfiles/registry.reg.lock"));
    EXPECT_TRUE(fs::exists(dir.path() + "dotfiles/site.ini.lock"));
}

TEST_F(FilesWritten, AReadOnlySiteFolderSaysSo) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    const std::string farm = dir.path() + "farm";
    // The site's working folders are there already; the folder is then
    // mounted read-only.
    for (const char* sub : {"mdldata", "csvdata", "batches", "qkcdata"}) fs::create_directories(farm + "/" + sub);
    const std::string script =
        "mount --bind '" + farm + "' '" + farm + "' && mount -o remount,ro,bind '" + farm + "' || exit 99\nexec \"$@\"\n";
    const struct {
        const char* what;
        std::string args, err;
    } cases[] = {
        // site.ini is changed under its lock, which cannot be made there.
        {"a setting", "properties " + Farm() + " H1 Head=40",
         "Cannot write " + farm + "/site.ini: the site folder " + farm + " is read-only"},
        {"the current batch's start", "batch set-start " + Farm() + " H1 2025-03-03",
         "Cannot write " + farm + "/qkuser.ini: the site folder " + farm + " is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CliRun r = CliConfined(dir, script, c.args, true);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(".lock"), std::string::npos) << r.err;
    }
}
