// The C interface, through librillog.so as the program uses it, and the
// rillog command that is built on it.
#include "rillog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tempdir.h"

namespace {

std::string RunCli(const std::string& args, int* status = nullptr) {
    std::string cmd = std::string(RILLOG_CLI) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = pclose(p);
    if (status) *status = WEXITSTATUS(rc);
    return out;
}

}  // namespace

TEST(Exports, VersionAndTypes) {
    EXPECT_EQ(_Rillog1_Version(1), 6);
    EXPECT_STREQ(_Rillog1_VersionStr(), "2.6.1.0");
    TempDir dir;
    dir.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    RillogHandle h = _Rillog1_NewSource(nullptr, dir.path().c_str(), "*.csv", "", "csv");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(_Rillog1_NumSources(h), 1);
    EXPECT_EQ(_Rillog1_NumLogs(h), 1);
    EXPECT_EQ(_Rillog1_Cleanup(h, 0x100), 0);
    _Rillog1_Close(h);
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
    const char* first = _Rillog1_SeriesName(root, 0);
    ASSERT_NE(_Rillog1_NewSource(root, b.path().c_str(), "*.csv", "", "CSV"), nullptr);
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
    EXPECT_THROW(_Rillog1_InitExpansion2(h, 38412.5, 900), std::runtime_error);
    double val[1];
    uint8_t ok[1] = {0};
    _Rillog1_InitExpansion(h, 38412.5, 900, val, ok);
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
    EXPECT_NE(out.find("1,RH,RH,0x00,0\n"), std::string::npos) << out;
    out = RunCli(std::string("span ") + DEMO_CSV_DIR, &status);
    EXPECT_EQ(out, "start,2025-03-01 00:00:00\nend,2025-03-01 05:00:00\nfiles,2\nsources,1\n");
    out = RunCli("span /nonexistent", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("no data source"), std::string::npos);
    RunCli("expand --start yesterday --rows 2 x", &status);
    EXPECT_EQ(status, 2);
}

TEST(Exports, LogSourcesOfAControllerSite) {
    TempDir dir;
    std::string cmd = std::string(FARMGEN_CLI) + " demo " + dir.path() + "Demo1 --days 2 > /dev/null";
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
    EXPECT_STREQ(_Rillog1_SeriesID(h, k), "SENSOR1/3");
    EXPECT_EQ(_Rillog1_SeriesLDT(h, k), RILLOG_LDT_SENSOR);
    EXPECT_EQ(_Rillog1_SeriesLDI(h, k), 0x20 | (10 << 16));
    EXPECT_EQ(_Rillog1_Start(h, RILLOG_KIND_LOG), 45689.0);  // 2025-02-01
    EXPECT_EQ(_Rillog1_Start(h, RILLOG_KIND_CSV), 131068.0);
    std::vector<double> val(static_cast<size_t>(_Rillog1_Width(h)));
    std::vector<uint8_t> ok(val.size(), 0);
    _Rillog1_InitExpansion(h, 45689.5, 900, val.data(), ok.data());
    _Rillog1_NextRow(h);
    EXPECT_EQ(ok[k], RILLOG_VALUE);
    EXPECT_GT(val[k], 15.0);
    EXPECT_LT(val[k], 35.0);
    // Both log extensions: the same files, nothing more.
    _Rillog1_AddAllLogs(0);
    RillogHandle all = _Rillog1_NewSource(nullptr, folder.c_str(), "*.log", "1dmo.ste", "ste");
    _Rillog1_SetOptions(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(_Rillog1_NumLogs(all), 2);
    EXPECT_EQ(_Rillog1_Cleanup(all, 1), 0);
    _Rillog1_Close(all);
    _Rillog1_Close(h);
}
