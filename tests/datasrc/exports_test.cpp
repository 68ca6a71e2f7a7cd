// The C interface, through librillog.so as the program uses it, and the
// rillog command that is built on it.
#include "rillog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "shellrun.h"
#include "tempdir.h"
#include "util/files.h"

namespace {

// Runs the command-line tool at RILLOG_CLI with stderr merged into stdout, so error messages and
// normal output are compared as one string; status, when given, receives the exit status from
// RunShell.
std::string RunCli(const std::string& args, int* status = nullptr) {
    std::string cmd = std::string(RILLOG_CLI) + " " + args + " 2>&1";
    return RunShell(cmd, status);
}

// The input goes to a file in a temporary folder that is redirected to stdin; the folder lives
// until RunCli returns, so the file exists for the whole run.
std::string RunCliWithInput(const std::string& args, const std::string& input, int* status) {
    TempDir dir;
    dir.Write("input.txt", input);
    return RunCli(args + " < " + dir.file("input.txt"), status);
}

// A farm under a main log folder registered in a settings file of its own:
// Demo1 takes the bundled CSV folder and has a line for its controller's
// log files too.
class RegisteredFarm : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable points registry lookups at a text file in the test's temporary folder; the
        // final 1 overwrites any value an earlier test left.
        setenv("FALDMARK_REGISTRY", home.file("registry.reg").c_str(), 1);
        // The REGEDIT4 text registers the main log folder and one site, Demo1; Broken and Empty
        // exist only as folders under the log folder.
        home.Write("registry.reg",
                   "REGEDIT4\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\r\n"
                   "\"MainLogDir\"=\"" + logs() + "\"\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Sites\\Demo1]\r\n"
                   "\"Download\"=dword:00000000\r\n");
        // No 123.ste is written here, so DS1 adds nothing, yet the site still opens with only the
        // CSV source of DS2.
        home.Write("logs/Demo1/site.ini",
                   "[Site]\r\nProcID=123\r\n[DataSources]\r\n"
                   "DS1=,*.qkd,123.ste,ste\r\n"
                   "DS2=" DEMO_CSV_DIR ",*.csv,,csv\r\n");
        // DS2 has two fields instead of four, and that alone fails the site although DS1 and a.csv
        // are usable.
        home.Write("logs/Broken/site.ini", "[DataSources]\nDS1=,*.csv,,csv\nDS2=,*.csv\n");
        home.Write("logs/Broken/a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
        // A folder with no site.ini: the sites command lists it with an empty last field, and open
        // refuses it.
        home.Write("logs/Empty/readme.txt", "no site here");
    }
    std::string logs() const { return home.path() + "logs"; }

    TempDir home;
};

}  // namespace

TEST(Exports, VersionAndTypes) {
    EXPECT_EQ(_Rillog1_Version(1), 6);
    EXPECT_STREQ(_Rillog1_VersionStr(), "2.6.1.0");
    TempDir dir;
    dir.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    RillogHandle h = _Rillog1_NewSource(nullptr, dir.path().c_str(), "*.csv", "", "csv");
    ASSERT_NE(h, nullptr);
    // One folder with one CSV file gives one source and one log.
    EXPECT_EQ(_Rillog1_NumSources(h), 1);
    EXPECT_EQ(_Rillog1_NumLogs(h), 1);
    EXPECT_EQ(_Rillog1_Cleanup(h, 0x100), 0);
    _Rillog1_Close(h);
    // Only the known type names open, in either case, as the lower-case csv above shows; DBF gives
    // no handle.
    EXPECT_EQ(_Rillog1_NewSource(nullptr, dir.path().c_str(), "*.csv", "", "DBF"), nullptr);
    // No log-file kind for a folder without a site: nothing is created.
    EXPECT_EQ(_Rillog1_NewLogSource(nullptr, dir.path().c_str(), "nosite"), nullptr);
}

TEST(Exports, SeriesStringsStayValidAsTheTreeGrows) {
    TempDir a, b;
    a.Write("a.csv", "Date,Time,T1,T2\n2005-03-01,12:00,1,2\n");
    std::string many = "Date,Time";
    for (int i = 0; i < 200; ++i) many += ",S" + std::to_string(i);
    b.Write("b.csv", many + "\n2005-03-01,12:00,1\n");
    RillogHandle root = _Rillog1_NewSource(nullptr, a.path().c_str(), "*.csv", "", "CSV");
    ASSERT_NE(root, nullptr);
    // The name pointer is taken before a child source adds 200 series; the tree's growth must
    // leave it readable, which the check after the second NewSource shows.
    const char* first = _Rillog1_SeriesName(root, 0);
    ASSERT_NE(_Rillog1_NewSource(root, b.path().c_str(), "*.csv", "", "CSV"), nullptr);
    // 2 + 200 = 202: the child's series follow the root's two, so S199 sits at index 201.
    EXPECT_EQ(_Rillog1_Width(root), 202);
    EXPECT_STREQ(first, "T1");
    EXPECT_STREQ(_Rillog1_SeriesID(root, 201), "S199");
    EXPECT_EQ(_Rillog1_SeriesLDT(root, 0), 0);
    _Rillog1_Close(root);
}

TEST(Exports, InitExpansionWithoutArraysThrowsThroughTheInterface) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    RillogHandle h = _Rillog1_NewSource(nullptr, dir.path().c_str(), "*.csv", "", "CSV");
    ASSERT_NE(h, nullptr);
    // InitExpansion2 gets no value and flag arrays; with none given, the call throws a C++
    // exception out through the interface.
    EXPECT_THROW(_Rillog1_InitExpansion2(h, 38412.5, 900), std::runtime_error);
    double val[1];
    uint8_t ok[1] = {0};
    _Rillog1_InitExpansion(h, 38412.5, 900, val, ok);
    // NextRow returns the row's time, here the start itself, and fills slot 0 of the arrays given
    // to InitExpansion.
    EXPECT_EQ(_Rillog1_NextRow(h), 38412.5);
    EXPECT_EQ(ok[0], RILLOG_VALUE);
    EXPECT_EQ(val[0], 1.0);
    _Rillog1_AddAllLogs(0);
    _Rillog1_AddAllLogs(0);
    _Rillog1_SetOptions(0);
    _Rillog1_Close(h);
}

TEST(RillogCommand, ExpandsTheDemoFolder) {
    int status = -1;
    // Rows come every 1800 s from 02:00; an empty column means the series has no value at that
    // row.
    std::string out = RunCli("expand --start 2025-03-01T02:00 --interval 1800 --rows 6 " DEMO_CSV_DIR, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "DateTime,\"Inside Temp\",RH,\"Fan 1\",\"Outside Temp\"\n"
              "2025-03-01 02:00:00,17.6,74,0,\n"
              "2025-03-01 02:30:00,17.6,74,0,\n"
              "2025-03-01 03:00:00,17.9,74,0,\n"
              // The 03:30 row of the second file has no RH or fan column.
              "2025-03-01 03:30:00,18.6,,,4.5\n"
              "2025-03-01 04:00:00,19.2,,,4.1\n"
              "2025-03-01 04:30:00,19.2,,,4.1\n");
}

TEST(RillogCommand, SeriesSpanAndErrors) {
    int status = -1;
    std::string out = RunCli(std::string("series ") + DEMO_CSV_DIR, &status);
    EXPECT_EQ(status, 0);
    // RH is series 1 of the demo folder, and its name and ID are the same text.
    EXPECT_NE(out.find("1,RH,RH,0x00,0\n"), std::string::npos) << out;
    out = RunCli(std::string("span ") + DEMO_CSV_DIR, &status);
    // The span covers both demo files: the earliest and latest row, the number of files and of
    // sources.
    EXPECT_EQ(out, "start,2025-03-01 00:00:00\nend,2025-03-01 05:00:00\nfiles,2\nsources,1\n");
    out = RunCli("span /nonexistent", &status);
    EXPECT_EQ(status, 1);
    // Exit status 1 marks a source that did not open; the message names the folder and the *.csv
    // mask used when none is given.
    EXPECT_EQ(out, "rillog: /nonexistent: not opened: no file matches /nonexistent/*.csv\n");
    // Status 2 marks bad arguments: yesterday is not a date the start option parses.
    RunCli("expand --start yesterday --rows 2 x", &status);
    EXPECT_EQ(status, 2);
}

TEST_F(RegisteredFarm, NewQKSourceOpensAWholeSiteAsOneTree) {
    RillogHandle h = _Rillog1_NewQKSource("Demo1");
    ASSERT_NE(h, nullptr);
    // Width 4 is the four series of the CSV folder; the ste line adds none.
    EXPECT_EQ(_Rillog1_Width(h), 4);
    EXPECT_EQ(_Rillog1_NumSources(h), 2);  // the group and the CSV source
    EXPECT_EQ(_Rillog1_NumLogs(h), 2);
    EXPECT_STREQ(_Rillog1_SeriesName(h, 3), "Outside Temp");
    double val[4];
    uint8_t ok[4] = {0, 0, 0, 0};
    // Expanding from the tree's own start, the first row must hold a value for RH, series 1.
    _Rillog1_InitExpansion(h, _Rillog1_Start(h, -1), 1800, val, ok);
    _Rillog1_NextRow(h);
    EXPECT_EQ(ok[1], RILLOG_VALUE);
    _Rillog1_Close(h);

    EXPECT_EQ(_Rillog1_NewQKSource("Broken"), nullptr);  // one bad line fails the site
    EXPECT_EQ(_Rillog1_NewQKSource("Empty"), nullptr);
    // An unregistered name, an empty name and a null pointer each give no handle; a full folder
    // path opens like a registered name.
    EXPECT_EQ(_Rillog1_NewQKSource("Nowhere"), nullptr);
    EXPECT_EQ(_Rillog1_NewQKSource(""), nullptr);
    EXPECT_EQ(_Rillog1_NewQKSource(nullptr), nullptr);
    h = _Rillog1_NewQKSource((logs() + "/Demo1").c_str());
    ASSERT_NE(h, nullptr);
    _Rillog1_Close(h);
}

TEST(Exports, DataFit) {
    // These defaults hold only if no earlier test in the process left other limits; each change
    // below is set back before the test ends.
    EXPECT_EQ(DataFitMaxErr(), 0.001);
    EXPECT_EQ(DataFitMaxIters(), 1000);
    const double x[] = {1, 2, 3, 0};
    const double y[] = {2, 4, 6, 50};
    double c[2];
    // The point at x = 0 takes no part in the fit, so the three points on y = 2x give a slope near
    // 2.
    EXPECT_EQ(_DS_DataFit(4, x, y, 1, c), DATAFIT_OK);
    EXPECT_NEAR(c[1], 2, 0.01);
    DataFitSetMaxIters(0);
    EXPECT_EQ(DataFitMaxIters(), 0);
    // With no extra sweep allowed the fit cannot settle and reports the iterations code.
    EXPECT_EQ(_DS_DataFit(3, x, y, 1, c), DATAFIT_ITERATIONS);
    DataFitSetMaxIters(1000);
    DataFitSetMaxErr(0.5);
    EXPECT_EQ(DataFitMaxErr(), 0.5);
    DataFitSetMaxErr(0.001);
    // A single point at x = 0 leaves nothing to fit and is reported as ill-conditioned.
    EXPECT_EQ(_DS_DataFit(1, x + 3, y, 1, c), DATAFIT_ILL_CONDITIONED);
    EXPECT_STREQ(DataFitError(-1), "Ill-conditioned");
    EXPECT_STREQ(DataFitError(3), "Unknown");
}

TEST_F(RegisteredFarm, RillogSitesAndOpen) {
    int status = -1;
    std::string out = RunCli("sites", &status);
    EXPECT_EQ(status, 0) << out;
    // The listing gives the registry file, the main log folder, each registered site, then every
    // folder under the log folder with its site file's name or an empty field, in name order.
    EXPECT_EQ(out, "registry," + home.file("registry.reg") + "\nmainlogdir," + logs() +
                       "\nsite,Demo1\nfolder,Broken,site.ini\nfolder,Demo1,site.ini\nfolder,Empty,\n");

    out = RunCli("open Demo1", &status);
    EXPECT_EQ(status, 0) << out;
    // Opening Demo1 by name gives exactly what the series command gives for the CSV folder alone,
    // since its ste line adds no series.
    EXPECT_EQ(out, RunCli(std::string("series ") + DEMO_CSV_DIR));
    out = RunCli("open " + logs() + "/Demo1", &status);
    EXPECT_EQ(status, 0) << out;

    // The message repeats the bad DS line and counts its fields against the four expected.
    out = RunCli("open Broken", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "rillog: Broken: site not opened: Bad DS spec: " + logs() +
                       "/Broken/ - DS2=,*.csv (2 fields, not the four folder,mask,sitefile,type)\n");
    out = RunCli("open Empty", &status);
    EXPECT_EQ(status, 1);
    // Without a site.ini the folder yields no series, and open says so with the folder's path.
    EXPECT_NE(out.find("No series in DS: " + logs() + "/Empty/ (no site.ini)"), std::string::npos) << out;
    // open without a site is a usage error, status 2.
    RunCli("open", &status);
    EXPECT_EQ(status, 2);
}

TEST(RillogCommand, Fit) {
    int status = -1;
    // x and y may be split by blanks or a comma; the line starting with # and the empty line are
    // skipped, and the point at x = 0 is reported as left out.
    std::string out = RunCliWithInput("fit 1", "# x y\n1 2\n2,4\n\n3  6\n0 50\n", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("1 point(s) with x <= 0.00001 take no part"), std::string::npos) << out;
    EXPECT_NE(out.find("\nc1,1.99"), std::string::npos) << out;
    EXPECT_NE(out.find("\nresult,0,Ok\n"), std::string::npos) << out;

    // Without extra sweeps the fit exits with status 1 and prints result code 2.
    out = RunCliWithInput("fit 1 --max-iters 0", "1 2\n2 4\n3 6\n", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("result,2,Iterations\n"), std::string::npos) << out;
    out = RunCliWithInput("fit 1", "0 1\n", &status);
    EXPECT_EQ(status, 1);
    // The lone point at x = 0 prints both coefficients as 0 with code -1.
    EXPECT_NE(out.find("c0,0\nc1,0\nresult,-1,Ill-conditioned\n"), std::string::npos) << out;

    struct Bad {
        const char *args, *input;
    } bad[] = {{"fit", ""}, {"fit x", ""}, {"fit -1", ""}, {"fit 1 2", ""}, {"fit 1 --max-err", ""},
               {"fit 1", "1 2\n3\n"}, {"fit 1", "1 two\n"}};
    for (const Bad& b : bad) {
        RunCliWithInput(b.args, b.input, &status);
        EXPECT_EQ(status, 2) << b.args << " / " << b.input;
    }
}

TEST(Exports, LogSourcesOfAControllerSite) {
    TempDir dir;
    // The farm generator writes a two-day demo site; its output is thrown away and only its exit
    // status matters.
    std::string cmd = std::string(FARMGEN_CLI) + " demo " + dir.path() + "Demo1 --days 2 --end 2025-02-02 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string folder = dir.path() + "Demo1";
    // The site name gets ".STE"; the file on disk is named in lower case.
    _Rillog1_SetLogExt("qkd");
    RillogHandle h = _Rillog1_NewLogSource(nullptr, folder.c_str(), "1dmo");
    _Rillog1_SetLogExt("log");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(_Rillog1_Width(h), 38);
    EXPECT_EQ(_Rillog1_NumLogs(h), 2);
    int k = -1;
    for (int i = 0; i < _Rillog1_Width(h); ++i)
        if (std::string(_Rillog1_SeriesName(h, i)) == "H2TEMP") k = i;
    ASSERT_GE(k, 0);
    // For log series the name and ID differ, unlike CSV series, where both are the column header.
    EXPECT_STREQ(_Rillog1_SeriesID(h, k), "SENSOR1/3");
    EXPECT_EQ(_Rillog1_SeriesLDT(h, k), RILLOG_LDT_SENSOR);
    // The LDI packs two values: 0x20 in the low bits and 10 shifted up by 16 bits.
    EXPECT_EQ(_Rillog1_SeriesLDI(h, k), 0x20 | (10 << 16));
    EXPECT_EQ(_Rillog1_Start(h, RILLOG_KIND_LOG), 45689.0);  // 2025-02-01
    EXPECT_EQ(_Rillog1_Start(h, RILLOG_KIND_CSV), 131068.0);
    std::vector<double> val(static_cast<size_t>(_Rillog1_Width(h)));
    std::vector<uint8_t> ok(val.size(), 0);
    // Noon of the second day, when house 2 is heated for the flock coming
    // next morning: a reading in degrees.
    _Rillog1_InitExpansion(h, 45690.5, 900, val.data(), ok.data());
    _Rillog1_NextRow(h);
    EXPECT_EQ(ok[k], RILLOG_VALUE);
    // Only a range is checked, since the reading comes from generated data.
    EXPECT_GT(val[k], 15.0);
    EXPECT_LT(val[k], 35.0);
    // Both log extensions: the same files, nothing more.
    _Rillog1_AddAllLogs(0);
    // This open names the site file directly and uses the *.log mask; it must find the same two
    // log files as the qkd open above.
    RillogHandle all = _Rillog1_NewSource(nullptr, folder.c_str(), "*.log", "1dmo.ste", "ste");
    _Rillog1_SetOptions(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(_Rillog1_NumLogs(all), 2);
    EXPECT_EQ(_Rillog1_Cleanup(all, 1), 0);
    _Rillog1_Close(all);
    _Rillog1_Close(h);
}

TEST_F(RegisteredFarm, TheGeneratedDemoFarmOpensByNameAsOneTree) {
    std::string farm = logs() + "/Farm";
    std::string cmd = std::string(FARMGEN_CLI) + " demo " + farm + " --days 3 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Farm is not registered; the folder under the main log folder is found by its name, matched
    // without regard to case.
    RillogHandle h = _Rillog1_NewQKSource("farm");  // the name, in any case
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(_Rillog1_NumSources(h), 4);  // the group, its log files and its two CSV folders
    bool logSeries = false, csvSeries = false;
    for (int k = 0; k < _Rillog1_Width(h); ++k) {
        // One series of each kind is enough: a sensor series from the log files and H1WEIGHT from
        // a CSV folder.
        logSeries = logSeries || _Rillog1_SeriesLDT(h, k) == RILLOG_LDT_SENSOR;
        csvSeries = csvSeries || std::string(_Rillog1_SeriesName(h, k)) == "H1WEIGHT";
    }
    EXPECT_TRUE(logSeries);
    EXPECT_TRUE(csvSeries);
    EXPECT_LT(_Rillog1_Start(h, RILLOG_KIND_LOG), _Rillog1_End(h, RILLOG_KIND_LOG));
    _Rillog1_Close(h);
}

TEST(RillogCommand, EachFailureSaysWhichItIs) {
    TempDir dir;
    const std::string f = dir.path() + "Demo1";
    std::string cmd = std::string(FARMGEN_CLI) + " demo " + f + " --days 1 > /dev/null";
    // A one-day site is enough: only the site file's bytes and the folder's files are used.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string site = f + "/1dmo.ste";
    std::string bytes;
    ASSERT_TRUE(rillog::ReadFileBytes(site, bytes));
    // Cut inside the unit list: header, settings and the reserved word stay.
    dir.Write("Demo1/cut.ste", bytes.substr(0, 85 + 8 + 2 + 1));
    dir.Write("Demo1/short.ste", bytes.substr(0, 40));
    // Two hundred zero characters read as a header give a format version that no site file has.
    dir.Write("Demo1/text.ste", std::string(200, '0'));
    dir.Write("Demo1/none.ste", bytes.substr(0, 85 + 8 + 2) + std::string(8, '\0'));  // no units, no devices
    // bad.qkx sorts before worse.qkx, so it is the file the message names as the first match.
    dir.Write("Demo1/bad.qkx", std::string(200, '\x02'));
    dir.Write("Demo1/worse.qkx", std::string(20, '\x01'));
    dir.Write("Demo1/notes.txt", "just notes\n");
    struct Case {
        std::string source;
        std::string message;  // after "rillog: SOURCE: "
    } cases[] = {
        {f + ",*.qkd,missing.ste,STE", "not opened: site file " + f + "/missing.ste not found"},
        {f + ",*.qkd,short.ste,STE", "not opened: site file " + f + "/short.ste is shorter than a site file's header"},
        {f + ",*.qkd,text.ste,STE",
         "not opened: site file " + f + "/text.ste is of another format, not a site file (format version 12336)"},
        {f + ",*.qkd,cut.ste,STE",
         "not opened: site file " + f + "/cut.ste is damaged: its unit list is cut short or malformed"},
        {f + ",*.qkd,none.ste,STE", "not opened: site file " + f + "/none.ste lists no devices"},
        {f + ",*.qkd,csvdata,STE", "not opened: site file " + f + "/csvdata is not a regular file"},
        {f + ",*.nothing,1dmo.ste,STE", "not opened: no log file matches " + f + "/*.nothing"},
        {f + ",*.qkx,1dmo.ste,STE", "not opened: no usable log file: 2 match " + f +
                                        "/*.qkx; the first, bad.qkx, has format version 2, not 1"},
        {f + ",*.qkd,1dmo.ste,STE,x",
         "a SOURCE has at most four fields, folder,mask,sitefile,type; this one has 5"},
        {f + ",*.qkd,1dmo.ste,XYZ", "not opened: unknown source type \"XYZ\" (STE or CSV)"},
        {f + "/csvdata,*.qkd", "not opened: no file matches " + f + "/csvdata/*.qkd"},
        {f + ",notes.*", "not opened: no usable CSV file: 1 match " + f +
                             "/notes.*; the first, notes.txt, has a header of fewer than three fields"},
    };
    for (const Case& c : cases) {
        int status = -1;
        // The source is quoted for the shell since it holds commas and may hold a *; each message
        // begins with the source exactly as given.
        std::string out = RunCli("series '" + c.source + "'", &status);
        EXPECT_EQ(status, 1) << c.source;
        EXPECT_EQ(out, "rillog: " + c.source + ": " + c.message + "\n");
    }
    // Through the interface: the reason, and none after a source that opens.
    EXPECT_EQ(_Rillog1_NewSource(nullptr, f.c_str(), "*.qkd", "missing.ste", "STE"), nullptr);
    EXPECT_EQ(std::string(_Rillog1_LastError()), "site file " + f + "/missing.ste not found");
    RillogHandle h = _Rillog1_NewSource(nullptr, f.c_str(), "*.qkd", "1dmo.ste", "STE");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(_Rillog1_LastError(), "");
    _Rillog1_Close(h);
}
