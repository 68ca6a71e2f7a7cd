// faldmark-cli as a script runs it: output on stdout, messages on stderr,
// and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tempdir.h"

namespace {

struct CliRun {
    int status = -1;
    std::string out, err;
};

CliRun Cli(const TempDir& dir, const std::string& args) {
    std::string errFile = dir.file("stderr.txt");
    std::string cmd = "FALDMARK_REGISTRY='" + dir.file("registry.reg") + "' '" FALDMARK_CLI "' " + args + " 2>'" +
                      errFile + "'";
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

}  // namespace

TEST(Cli, SeriesListsTheDemoCsvThroughTheLogManager) {
    TempDir dir;
    dir.Write("farm/Site.INI", std::string("[Site]\r\nProcID=123\r\n[DataSources]\r\nDS1=\"") + DEMO_CSV_DIR +
                                   "\",*.csv,,csv\r\n");
    CliRun r = Cli(dir, "series '" + dir.path() + "farm'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "index,name,id,type\n"
              "0,\"INSIDE TEMP\",\"Inside Temp\",N\n"
              "1,RH,RH,N\n"
              "2,\"FAN 1\",\"Fan 1\",N\n"
              "3,\"OUTSIDE TEMP\",\"Outside Temp\",N\n");
}

TEST(Cli, ABadDataSourceLineGoesToStderrWithAFailingStatus) {
    TempDir dir;
    dir.Write("farm/a.csv", "Date,Time,T\n2025-03-01,00:00,1\n");
    dir.Write("farm/site.ini", "[DataSources]\nDS1=,*.csv,,csv\nDS2=,*.log,,csv\nDS3=only,three,fields\n");
    CliRun r = Cli(dir, "series " + dir.path() + "farm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "index,name,id,type\n0,T,T,N\n");
    EXPECT_EQ(r.err,
              "Datasource Error - Invalid Extension : *.log\n"
              "Datasource Error - ini file error : only,three,fields\n");
}

TEST(Cli, MissingSitesAndWrongUseAreRefused) {
    TempDir dir;
    dir.Write("empty/readme.txt", "");
    dir.Write("nosource/site.ini", "[Site]\nProcID=77\n");
    struct Case {
        std::string args;
        int status;
        std::string err;  // the start of stderr
    } cases[] = {
        {"series " + dir.path() + "nothere", 1, "faldmark-cli: No site folder " + dir.path() + "nothere/"},
        {"series " + dir.path() + "empty", 1, "faldmark-cli: No site.ini file found in " + dir.path() + "empty/"},
        {"series " + dir.path() + "nosource", 1,
         "Datasource Error - Site file not found : " + dir.path() + "nosource/77.ste\n"
         "faldmark-cli: No series in the data sources of " + dir.path() + "nosource/"},
        {"series", 2, "faldmark-cli: series needs one SITEFOLDER"},
        {"", 2, "faldmark-cli: no command given"},
        {"frobnicate", 2, "faldmark-cli: unknown command frobnicate"},
        {"--bogus series x", 2, "faldmark-cli: unknown option --bogus"},
    };
    for (const Case& c : cases) {
        CliRun r = Cli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    }
}
