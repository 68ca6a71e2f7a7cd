/*
 * Tests the farm generator by writing sites into temporary folders and reading them back with the
 * library's own readers: site.ini as text, each data file through TLog1, and the merged series
 * through a TVDs source. Column walks such a source row by row on a fixed time grid, so the tests
 * can check ranges, meter wraps and flags at chosen times. Two builds with the same arguments must
 * give the same files byte for byte. A generic site must match its parameters in series, channels,
 * samples and files, and bad parameters must be refused.
 */
#include "farms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "Tvds.h"
#include "log1.h"
#include "tempdir.h"
#include "util/files.h"

using namespace rillog;
using namespace rillog::farmgen;

namespace {

// Midnight of the given date as a TDateTime.
TDateTime Day(int y, int m, int d) {
    TDateTime t = 0;
    EncodeDate(y, m, d, t);
    return t;
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Values of the named series at the given grid rows.
std::vector<double> Column(TVDs& src, TDateTime start, int interval, int rows, const std::string& name,
                           std::vector<uint8_t>* flags = nullptr) {
    // One slot per root series: on each row the expansion fills val and ok for every series, and
    // the column keeps only slot k.
    std::vector<double> val(static_cast<size_t>(src.RootWidth()));
    std::vector<uint8_t> ok(val.size(), 0);
    int k = src.FindSeries(name, -1);
    EXPECT_GE(k, 0) << name;
    src.RootInitExpansion(start, interval, val.data(), ok.data());
    std::vector<double> out;
    for (int r = 0; r < rows; ++r) {
        // Each RootNextRow moves one interval on, so row r lies at start plus r × interval
        // seconds. A row whose flag is zero gives NaN.
        src.RootNextRow();
        out.push_back(ok[k] ? val[k] : NAN);
        if (flags) flags->push_back(ok[k]);
    }
    return out;
}

}  // namespace

TEST(FarmGen, DemoFarmIsASiteFolderWithOverlappingDailyFiles) {
    TempDir dir;
    // 36 days: the houses are filled on days 1 to 6, so the last six days
    // are a flock's fifth week.
    auto farm = BuildDemoFarm(Day(2025, 2, 1), 36, 1);
    // WriteFarm returns the number of data files, one per day here.
    ASSERT_EQ(WriteFarm(*farm, dir.path(), DemoLayout(1)), 36);
    EXPECT_TRUE(FileExists(dir.file("1dmo.ste")));
    std::string ini = ReadFile(dir.file("site.ini"));
    EXPECT_NE(ini.find("ProcID=1dmo"), std::string::npos);
    EXPECT_NE(ini.find("SiteID=1dmo"), std::string::npos);
    EXPECT_NE(ini.find("DS1=,*.qkd,1dmo.ste,ste\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DS2=csvdata,*.csv,,csv\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("A4=House 4(H4)"), std::string::npos);

    std::unique_ptr<TVDs> src(TVDs::NewSource(nullptr, dir.path(), "*.qkd", "1dmo.ste", "STE", 0));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->RootWidth(), 38);
    EXPECT_EQ(src->NumDataFiles(), 36);
    EXPECT_EQ(src->Start(-1), Day(2025, 2, 1));
    // 36 days from 2025-02-01 end at midnight of 2025-03-09, since February 2025 has 28 days.
    EXPECT_EQ(src->End(-1), Day(2025, 3, 9));
    // Consecutive files overlap by the download's reach back.
    std::vector<std::pair<TDateTime, TDateTime>> spans;
    for (const std::string& name : FindFiles(dir.path(), "*.qkd")) {
        Wendal1::TLog1 log;
        ASSERT_TRUE(log.ReadFile(dir.file(name)));
        // Each file's span runs from its first stamp to its last, turned into TDateTime.
        spans.emplace_back(Wendal1::StampToDateTime(log.FirstStamp(false)), Wendal1::StampToDateTime(log.Stamp(false)));
    }
    // Each file must start before the one before it ends.
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LT(spans[i].first, spans[i - 1].second) << i;

    // Believable values, every minute of the last six days.
    std::vector<uint8_t> flags;
    // From 2025-03-03 to the end is six days, 6 × 1440 = 8640 minute rows, and every row must hold
    // a value.
    std::vector<double> temp = Column(*src, Day(2025, 3, 3), 60, 6 * 1440, "H2TEMP", &flags);
    for (size_t r = 0; r < temp.size(); ++r) {
        ASSERT_EQ(flags[r], 1) << r;
        ASSERT_GT(temp[r], 15) << r;
        ASSERT_LT(temp[r], 35) << r;
    }
    // Hourly values over 2025-02-02, 24 rows.
    std::vector<double> outside = Column(*src, Day(2025, 2, 2), 3600, 24, "OUT1TEMP");
    double low = *std::min_element(outside.begin(), outside.end()), high = *std::max_element(outside.begin(), outside.end());
    EXPECT_GT(high - low, 5) << "a daily swing";
    // Hourly over the last six days. A reading lower than the one before can only be a wrap, since
    // the meter counts up.
    std::vector<double> water = Column(*src, Day(2025, 3, 3), 3600, 6 * 24, "H3WATER");
    int wraps = 0;
    for (size_t r = 1; r < water.size(); ++r) {
        ASSERT_GE(water[r], 0);
        ASSERT_LT(water[r], 10000);
        if (water[r] < water[r - 1]) ++wraps;
    }
    EXPECT_GE(wraps, 1) << "the meter counts up and wraps";
    // One row per day over the last six days: the count starts above 15000 and is no higher on the
    // last day.
    std::vector<double> birds = Column(*src, Day(2025, 3, 3), 86400, 6, "H2BIRDS");
    EXPECT_GT(birds[0], 15000);
    EXPECT_LE(birds[5], birds[0]);
    // Every minute of the first day, H1HEAT is either 0 or 100.
    std::vector<double> heat = Column(*src, Day(2025, 2, 1), 60, 1440, "H1HEAT");
    EXPECT_TRUE(std::all_of(heat.begin(), heat.end(), [](double v) { return v == 0 || v == 100; }));
}

// Both farms are built with identical arguments into separate folders; every file found, except
// csvdata, must match byte for byte.
TEST(FarmGen, TheSameSeedGivesTheSameFiles) {
    TempDir a, b;
    ASSERT_EQ(WriteFarm(*BuildDemoFarm(Day(2025, 2, 1), 2, 5), a.path(), DemoLayout(5)), 2);
    ASSERT_EQ(WriteFarm(*BuildDemoFarm(Day(2025, 2, 1), 2, 5), b.path(), DemoLayout(5)), 2);
    for (const std::string& name : FindFiles(a.path(), "*.*"))
        if (name != "csvdata") {
            EXPECT_EQ(ReadFile(a.file(name)), ReadFile(b.file(name))) << name;
        }
}

TEST(FarmGen, GenericSitesFollowTheirParameters) {
    TGenericParams p;
    p.units = 3;
    p.airspaces = 2;
    p.rooms = 1;
    p.sensors = 5;
    p.sensorTypes = {Wendal1::stTs4C, Wendal1::stPt1K, Wendal1::stNcTrip};
    p.outputs = 2;
    p.onOff = 2;
    p.messages = 3;
    p.notLogged = 1;
    p.start = Day(2024, 6, 1);
    p.days = 2;
    p.interval = 300;
    p.csv = true;
    ASSERT_EQ(CheckParams(p), "");
    auto farm = BuildGenericFarm(p);
    ASSERT_TRUE(farm);
    // Per unit 5 + 1 + 4 + 2 × 3 = 16 series, 48 for three units. The channel count leaves out the
    // 1, giving 15 per unit and 45 in all.
    EXPECT_EQ(farm->site->NumSeries(), 3 * (5 + 1 + 4 + 2 * 3));
    EXPECT_EQ(farm->channels.size(), 3u * (5 + 4 + 2 * 3));
    // At a 300-second interval a day has 288 samples; two days plus the closing sample give 577.
    EXPECT_EQ(farm->samples, 2u * 288 + 1);
    TempDir dir;
    TFileLayout layout;
    layout.spanHours = 12;
    layout.overlapHours = 1;
    layout.ext = "log";
    // Two days in files of 12 hours make four files; the one-hour overlap adds no file.
    ASSERT_EQ(WriteFarm(*farm, dir.path(), layout), 4);
    EXPECT_EQ(FindFiles(dir.path(), "*.log").size(), 4u);
    EXPECT_EQ(FindFiles(dir.path() + "csvdata", "*.csv").size(), 1u);
    std::unique_ptr<TVDs> src(TVDs::NewSource(nullptr, dir.path(), "*.log", "gen1.ste", "STE", 0));
    ASSERT_TRUE(src);
    std::vector<uint8_t> flags;
    // Every 5-minute row of the two days, 577 rows, must carry a value for U2S2.
    Column(*src, Day(2024, 6, 1), 300, 2 * 288 + 1, "U2S2", &flags);
    EXPECT_TRUE(std::all_of(flags.begin(), flags.end(), [](uint8_t f) { return f == 1; }));

    // Each bad copy changes one parameter of the valid set: 8 sensors, 31 units, or a sensor type
    // of 24. CheckParams must return a message for each, and BuildGenericFarm must return nothing
    // for the last one.
    TGenericParams bad = p;
    bad.sensors = 8;
    EXPECT_NE(CheckParams(bad), "");
    bad = p;
    bad.units = 31;
    EXPECT_NE(CheckParams(bad), "");
    bad = p;
    bad.sensorTypes = {24};
    EXPECT_NE(CheckParams(bad), "");
    EXPECT_FALSE(BuildGenericFarm(bad));
}
