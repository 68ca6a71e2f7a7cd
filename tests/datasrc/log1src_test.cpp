#include "Log1Src.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "farm.h"
#include "logwriter.h"
#include "pipes.h"
#include "sitefile.h"
#include "tempdir.h"
#include "util/files.h"
#include "util/textutil.h"

using namespace rillog;
using namespace rillog::Wendal1;

namespace {

constexpr uint32_t kT0 = 1000000000;  // 2001-09-09 01:46:40

// A small site: unit 1 with a temperature sensor T1 (address 8), a humidity
// sensor RH (address 9, never in the log files), a variable output FAN and
// two airspace messages, BIRDS (type 0) and SETPT (exponent -1).
void WriteSite(const TempDir& dir, const std::string& name = "site.ste") {
    TSite site;
    site.Units().AddUnit(new TUnit(1, 1, 1, "TEST", 1, 0));
    auto* t = new TSensor;
    t->SetName("T1");
    t->SetAddress(8);
    t->SetLogged(1);
    site.AddDevice(t);
    auto* rh = new TSensor;
    rh->SetName("RH");
    rh->SetAddress(9);
    rh->SetType(stRhs5V);
    rh->SetLogged(1);
    site.AddDevice(rh);
    auto* fan = new TOutput;
    fan->SetName("FAN");
    fan->SetAddress(8);
    fan->SetKind(kLdtOutput);
    fan->SetLogged(1);
    site.AddDevice(fan);
    auto* birds = new TAsm;
    birds->SetName("BIRDS");
    birds->SetAddress(TAsm::MakeAddress(1, 1, 1));
    birds->SetLogged(1);
    site.AddDevice(birds);
    auto* sp = new TAsm;
    sp->SetName("SETPT");
    sp->SetAddress(TAsm::MakeAddress(1, 1, 2));
    sp->SetRecExponent(-1);
    sp->SetLogged(1);
    site.AddDevice(sp);
    site.SortDevices();
    ASSERT_TRUE(farmgen::WriteSiteFile(site, dir.file(name)));
}

const std::vector<TLDI> kChannels = {TLDI::Make(kLdtSensor, 8), TLDI::Make(kLdtOutput, 8),
                                     TLDI::Make(kLdtMessage, TAsm::MakeAddress(1, 1, 1)),
                                     TLDI::Make(kLdtMessage, TAsm::MakeAddress(1, 1, 2))};

// A log file whose samples are given per channel of kChannels by f(row,
// channel); its last sample is at lastStamp.
template <typename F>
void WriteLog(const TempDir& dir, const std::string& name, uint32_t lastStamp, size_t rows, uint16_t interval, F f,
              uint32_t stamp2 = 0, const std::vector<TLDI>& channels = kChannels) {
    std::vector<int16_t> values;
    for (size_t r = 0; r < rows; ++r)
        for (size_t j = 0; j < channels.size(); ++j) values.push_back(f(r, j));
    farmgen::TLogSpec spec;
    spec.channels = channels;
    spec.values = values.data();
    spec.rows = rows;
    spec.interval = interval;
    spec.stamp = lastStamp;
    spec.stamp2 = stamp2;
    spec.startBit = 12345;
    ASSERT_TRUE(farmgen::WriteLogFile(dir.file(name), spec));
}

// T1 carries raw readings whose TS4-C value is row/10 degrees... simpler:
// the FAN output carries the row number, which reads back unchanged.
int16_t Counting(size_t r, size_t j) {
    if (j == 0) return 983;             // T1: -38.4
    if (j == 1) return static_cast<int16_t>(r);  // FAN
    if (j == 2) return 20000;           // BIRDS
    return 215;                         // SETPT: 21.5
}

std::unique_ptr<TVDs> Open(const TempDir& dir, const std::string& mask = "*.qkd", const std::string& site = "site.ste") {
    return std::unique_ptr<TVDs>(TVDs::NewSource(nullptr, dir.path(), mask, site, "STE", 0));
}

// The values (as text; "" for none, "!" after a fault value) of one series
// on a grid starting at stamp start.
std::vector<std::string> Expand(TVDs& src, uint32_t start, int interval, int rows, const std::string& series) {
    std::vector<double> val(static_cast<size_t>(src.RootWidth()));
    std::vector<uint8_t> ok(val.size(), 0);
    int k = src.FindSeries(series, -1);
    EXPECT_GE(k, 0) << series;
    src.RootInitExpansion(StampToDateTime(start), interval, val.data(), ok.data());
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        src.RootNextRow();
        out.push_back(k < 0 || ok[k] == 0 ? "" : FormatGeneral(val[k]) + (ok[k] == 3 ? "!" : ""));
    }
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetMtime(const std::string& path, time_t t) {
    struct utimbuf u{t, t};
    ASSERT_EQ(utime(path.c_str(), &u), 0);
}

class Log1Source : public ::testing::Test {
protected:
    void TearDown() override { TVDs::SetOptions(0); }
    TempDir dir;
};

}  // namespace

TEST_F(Log1Source, SeriesFollowTheSiteAndTheSpanTheFiles) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 61, 60, Counting);
    WriteLog(dir, "b.qkd", kT0 + 7200, 61, 60, Counting);
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->SourceType(), kKindLog);
    ASSERT_EQ(src->RootWidth(), 5);
    std::vector<std::string> names, ids;
    for (int k = 0; k < 5; ++k) {
        names.push_back(src->RootSeriesName(k));
        ids.push_back(src->RootSeriesID(k));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FAN", "T1", "RH", "BIRDS", "SETPT"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"OUTPUT1/1", "SENSOR1/1", "SENSOR1/2", "ASM1/1/1", "ASM1/1/2"}));
    EXPECT_EQ(src->RootSeriesLDI(1).AsInt(), 0x20 | (8 << 16));
    EXPECT_EQ(src->NumDataFiles(), 2);
    EXPECT_EQ(src->Start(-1), StampToDateTime(kT0 - 3600));
    EXPECT_EQ(src->End(-1), StampToDateTime(kT0 + 7200));
    // The cache names the time stamp, then lists both files with four
    // fields each.
    std::string cache = ReadText(dir.file("qklogd.dat"));
    EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 3);
    EXPECT_EQ(cache.rfind("TimeStamp,first\na.qkd,", 0), 0u);
}

TEST_F(Log1Source, AnUnchangedFolderIsReadWithoutWritingItsCacheAgain) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 61, 60, Counting);
    ASSERT_TRUE(Open(dir));
    struct stat first {};
    ASSERT_EQ(stat(dir.file("qklogd.dat").c_str(), &first), 0);
    // A reader that only looks (the web view) leaves the folder as it was.
    ASSERT_TRUE(Open(dir));
    struct stat again {};
    ASSERT_EQ(stat(dir.file("qklogd.dat").c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino);
    EXPECT_EQ(again.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    // A new file changes the cache, which is then written.
    WriteLog(dir, "b.qkd", kT0 + 7200, 61, 60, Counting);
    ASSERT_TRUE(Open(dir));
    const std::string cache = ReadText(dir.file("qklogd.dat"));
    EXPECT_EQ(std::count(cache.begin(), cache.end(), '\n'), 3);
}

TEST_F(Log1Source, EachRowTakesTheNearestSampleWithEngineeringValues) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 121, 60, Counting);  // rows 0..120, one a minute
    auto src = Open(dir);
    ASSERT_TRUE(src);
    const uint32_t first = kT0 - 120 * 60;
    EXPECT_EQ(Expand(*src, first, 3600, 3, "FAN"), (std::vector<std::string>{"0", "60", "120"}));
    EXPECT_EQ(Expand(*src, first + 29, 60, 2, "FAN"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Expand(*src, first + 31, 60, 2, "FAN"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Expand(*src, first + 30, 60, 1, "FAN"), (std::vector<std::string>{"0"}));  // a tie: the earlier
    EXPECT_EQ(Expand(*src, first, 3600, 1, "T1"), std::vector<std::string>{"-38.4"});
    EXPECT_EQ(Expand(*src, first, 3600, 1, "SETPT"), std::vector<std::string>{"21.5"});
    EXPECT_EQ(Expand(*src, first, 3600, 1, "BIRDS"), std::vector<std::string>{"20000"});
    // Not in the file: no value.  Before and after the file: no value.
    EXPECT_EQ(Expand(*src, first, 3600, 1, "RH"), std::vector<std::string>{""});
    EXPECT_EQ(Expand(*src, first - 3600, 3600, 4, "FAN"), (std::vector<std::string>{"", "0", "60", "120"}));
    EXPECT_EQ(Expand(*src, kT0 + 31, 60, 1, "FAN"), std::vector<std::string>{""});
    EXPECT_EQ(Expand(*src, kT0 + 30, 60, 1, "FAN"), std::vector<std::string>{"120"});
}

TEST_F(Log1Source, OddIntervalsRoundHalfTheIntervalDown) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 3, 61, Counting);  // samples at kT0-122, -61, 0
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, kT0 - 122 + 30, 61, 1, "FAN"), std::vector<std::string>{"0"});
    EXPECT_EQ(Expand(*src, kT0 - 122 + 31, 61, 1, "FAN"), std::vector<std::string>{"1"});
    EXPECT_EQ(Expand(*src, kT0 + 30, 61, 1, "FAN"), std::vector<std::string>{"2"});
    EXPECT_EQ(Expand(*src, kT0 + 31, 61, 1, "FAN"), std::vector<std::string>{""});
}

TEST_F(Log1Source, FaultsAndMissingValuesOfAirspaceMessages) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 4, 60, [](size_t r, size_t j) -> int16_t {
        if (j == 2) return r == 1 ? -32767 : r == 2 ? 32767 : 5;  // BIRDS
        if (j == 0) return r == 1 ? 2000 : 983;                    // T1: a fault reading in row 1
        return 0;
    });
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, kT0 - 180, 60, 4, "BIRDS"), (std::vector<std::string>{"5", "-32767!", "", "5"}));
    // A sensor's fault marker is its missing value: no value at all.
    EXPECT_EQ(Expand(*src, kT0 - 180, 60, 3, "T1"), (std::vector<std::string>{"-38.4", "", "-38.4"}));
}

TEST_F(Log1Source, FilesAreReadInEndOrderAcrossGaps) {
    WriteSite(dir);
    // Three files of one hour each: two hours' gap before the middle one,
    // the last overlapping the middle by 30 minutes (which the middle one,
    // ending first, supplies).
    auto rows = [](int base) { return [base](size_t r, size_t j) -> int16_t { return j == 1 ? static_cast<int16_t>(base + r) : 0; }; };
    WriteLog(dir, "late.qkd", kT0 + 3 * 3600 + 1800, 61, 60, rows(3000));
    WriteLog(dir, "early.qkd", kT0, 61, 60, rows(1000));
    WriteLog(dir, "mid.qkd", kT0 + 3 * 3600, 61, 60, rows(2000));
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, kT0 - 3600, 1800, 11, "FAN"),
              (std::vector<std::string>{"1000", "1030", "1060", "", "", "", "2000", "2030", "2060", "3060", ""}));
}

TEST_F(Log1Source, SecondStampWhenOptionBitZeroIsSet) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting, kT0 + 600);
    TVDs::SetOptions(1);
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->End(-1), StampToDateTime(kT0 + 600));
    EXPECT_EQ(Expand(*src, kT0 + 540, 60, 2, "FAN"), (std::vector<std::string>{"0", "1"}));
}

TEST_F(Log1Source, TheCacheServesOnlyTheTimeStampItWasWrittenWith) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting, kT0 + 600);
    SetMtime(dir.file("a.qkd"), 1500000000);
    for (int round = 0; round < 2; ++round) {  // the second round reads the cache the first wrote
        for (int options : {0, 1, 0}) {
            TVDs::SetOptions(options);
            auto src = Open(dir);
            ASSERT_TRUE(src);
            EXPECT_NEAR(src->End(-1), StampToDateTime(options ? kT0 + 600 : kT0), 1e-9) << "option " << options;
            EXPECT_EQ(Expand(*src, options ? kT0 + 600 : kT0, 60, 1, "FAN"), std::vector<std::string>{"1"})
                << "option " << options;
        }
    }
    // A cache that does not say which stamp it holds is not trusted.
    TVDs::SetOptions(1);
    dir.Write("qklogd.dat", "a.qkd,1,2,1500000000\n");
    SetMtime(dir.file("a.qkd"), 1500000000);
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_NEAR(src->End(-1), StampToDateTime(kT0 + 600), 1e-9);
}

TEST_F(Log1Source, OptionBitTwoAddsTheOtherExtension) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting);
    WriteLog(dir, "b.LOG", kT0 + 600, 2, 60, Counting);
    EXPECT_EQ(Open(dir, "*.qkd")->NumDataFiles(), 1);
    EXPECT_EQ(Open(dir, "*.log")->NumDataFiles(), 1);
    TVDs::AddOptions(4);
    EXPECT_EQ(Open(dir, "*.QKD")->NumDataFiles(), 2);
    EXPECT_EQ(Open(dir, "*.log")->NumDataFiles(), 2);
    EXPECT_EQ(Open(dir, "a.*")->NumDataFiles(), 1);
}

TEST_F(Log1Source, TheCacheSparesHeadersOfUnchangedFiles) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting);
    SetMtime(dir.file("a.qkd"), 1500000000);
    ASSERT_TRUE(Open(dir));
    // Damage the header but keep the stamp: the cache still lists the file.
    {
        std::fstream f(dir.file("a.qkd"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(42);
        f.put(9);
    }
    SetMtime(dir.file("a.qkd"), 1500000000);
    auto cached = Open(dir);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->NumDataFiles(), 1);
    // ... but reading it during an expansion fails: no values.
    EXPECT_EQ(Expand(*cached, kT0, 60, 1, "FAN"), std::vector<std::string>{""});
    cached.reset();
    // A new stamp makes the header be read again: refused.
    SetMtime(dir.file("a.qkd"), 1500000100);
    EXPECT_FALSE(Open(dir));
}

TEST_F(Log1Source, ADamagedCacheOnlyCostsTime) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting);
    dir.Write("qklogd.dat", "garbage\nb.qkd,1,2\n\"a.qkd\",x,2,3\nzzz\n");
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->NumDataFiles(), 1);
    EXPECT_EQ(src->End(-1), StampToDateTime(kT0));
    EXPECT_EQ(ReadText(dir.file("qklogd.dat")).rfind("TimeStamp,first\na.qkd,", 0), 0u);
}

TEST_F(Log1Source, NothingToOpenGivesNoSource) {
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting);
    EXPECT_FALSE(Open(dir)) << "no site file";
    WriteSite(dir, "SITE.STE");
    EXPECT_TRUE(Open(dir, "*.qkd", "site.ste")) << "the site file's name ignores case";
    EXPECT_FALSE(Open(dir, "*.log", "site.ste")) << "no log file";
    dir.Write("bad.log", "not a log file");
    EXPECT_FALSE(Open(dir, "*.log", "site.ste")) << "no usable log file";
    EXPECT_FALSE(Open(dir, "*.qkd", "")) << "no site file named";
}

TEST_F(Log1Source, CleanupDeletesFilesInsideALaterOne) {
    WriteSite(dir);
    WriteLog(dir, "day1.qkd", kT0, 61, 60, Counting);
    WriteLog(dir, "day1b.qkd", kT0 + 600, 71, 60, Counting);  // the same start, ten minutes more
    WriteLog(dir, "day2.qkd", kT0 + 7200, 61, 60, Counting);   // overlaps day1b only partly
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->Cleanup(false), 1);
    EXPECT_FALSE(FileExists(dir.file("day1.qkd")));
    EXPECT_TRUE(FileExists(dir.file("day1b.qkd")));
    EXPECT_TRUE(FileExists(dir.file("day2.qkd")));
    EXPECT_EQ(src->NumDataFiles(), 2);
    EXPECT_EQ(Expand(*src, kT0 - 3600, 3600, 3, "FAN"), (std::vector<std::string>{"0", "60", "0"}));
}

TEST_F(Log1Source, CleanupKeepsAFileWhoseChannelsTheLaterOneDoesNotAllLog) {
    const TLDI sensor = kChannels[0], fan = kChannels[1], birds = kChannels[2], setpt = kChannels[3];
    struct Case {
        const char* what;
        std::vector<TLDI> later;
        bool deleted;
    } cases[] = {
        {"the same channels", kChannels, true},
        {"the same channels and one more of the site", {sensor, fan, birds, setpt, TLDI::Make(kLdtSensor, 9)}, true},
        {"one channel fewer", {sensor, fan, birds}, false},
        {"another channel in place of one", {sensor, fan, birds, TLDI::Make(kLdtSensor, 9)}, false},
        {"only one channel", {fan}, false},
    };
    for (const Case& c : cases) {
        TempDir folder;
        WriteSite(folder);
        WriteLog(folder, "day1.qkd", kT0, 61, 60, Counting);
        WriteLog(folder, "day1b.qkd", kT0 + 600, 71, 60, [](size_t r, size_t) { return static_cast<int16_t>(r); }, 0,
                 c.later);
        std::unique_ptr<TVDs> src(TVDs::NewSource(nullptr, folder.path(), "*.qkd", "site.ste", "STE", 0));
        ASSERT_TRUE(src) << c.what;
        EXPECT_EQ(src->Cleanup(false), c.deleted ? 1 : 0) << c.what;
        EXPECT_EQ(FileExists(folder.file("day1.qkd")), !c.deleted) << c.what;
        EXPECT_TRUE(FileExists(folder.file("day1b.qkd"))) << c.what;
    }
}

TEST_F(Log1Source, DamagedFilesAreDroppedAndDeletedByACheckingCleanup) {
    WriteSite(dir);
    WriteLog(dir, "good.qkd", kT0, 61, 60, Counting);
    WriteLog(dir, "broken.qkd", kT0 + 7200, 61, 60, Counting);
    dir.Write("unusable.qkd", std::string(200, '\x01'));
    // Move the recorded end position: the codes no longer end there.
    {
        std::fstream f(dir.file("broken.qkd"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(92);
        char bit;
        f.seekg(92);
        f.get(bit);
        f.seekp(92);
        f.put(static_cast<char>((bit + 1) % 8));
    }
    auto src = Open(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->NumDataFiles(), 2);
    EXPECT_EQ(src->Cleanup(false), 0) << "without a check the damage is not yet known";
    EXPECT_EQ(Expand(*src, kT0, 7200, 2, "FAN"), (std::vector<std::string>{"60", ""}));
    EXPECT_EQ(src->NumDataFiles(), 1) << "dropped during the expansion";
    // What closing a site does: the dropped file is no longer among the
    // source's files, so it stays on disk.
    EXPECT_EQ(src->Cleanup(false), 0);
    EXPECT_TRUE(FileExists(dir.file("broken.qkd"))) << "only a checking cleanup deletes it";

    auto again = Open(dir);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Cleanup(true), 1);
    EXPECT_FALSE(FileExists(dir.file("broken.qkd")));
    EXPECT_TRUE(FileExists(dir.file("unusable.qkd"))) << "a file that is not a log file stays";
    EXPECT_TRUE(FileExists(dir.file("good.qkd")));
}

TEST_F(Log1Source, PipesNamedLikeItsFilesAreSkippedWithoutWaiting) {
    WriteSite(dir);
    WriteLog(dir, "a.qkd", kT0, 2, 60, Counting);
    const std::vector<std::string> pipes = {dir.file("b.qkd"), dir.file("qklogd.dat"), dir.file("qklogd.dat.tmp"),
                                            dir.file("pipe.ste")};
    for (const std::string& p : pipes) ASSERT_TRUE(MakePipe(p)) << p;
    std::unique_ptr<TVDs> src, pipeSite;
    EXPECT_TRUE(FinishesWithoutWaitingOnPipes(
        [&] {
            src = Open(dir);
            pipeSite = Open(dir, "*.qkd", "pipe.ste");
        },
        pipes));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->NumDataFiles(), 1) << "the pipe b.qkd is no log file";
    EXPECT_FALSE(pipeSite) << "a pipe is no site file";
    EXPECT_EQ(ReadText(dir.file("qklogd.dat")).rfind("TimeStamp,first\na.qkd,", 0), 0u)
        << "the cache is written in the pipe's place";
}

TEST_F(Log1Source, TheFirstExpansionOfAFileGivesWhatLaterOnesGive) {
    // The first expansion takes its rows' samples while it decodes each file
    // for its first sample; later ones decode the files again.  Overlapping
    // files of changing values, grids finer and coarser than the samples,
    // on and off the sample times, and a grid that starts inside a file.
    WriteSite(dir);
    auto rows = [](int base) {
        return [base](size_t r, size_t j) -> int16_t {
            if (j == 1) return static_cast<int16_t>(base + static_cast<int>(r * r % 97));  // FAN
            if (j == 0) return static_cast<int16_t>(950 + static_cast<int>(r % 40));        // T1
            return static_cast<int16_t>(j == 2 ? 20000 - static_cast<int>(r) : 200 + static_cast<int>(r % 7));
        };
    };
    WriteLog(dir, "a.qkd", kT0, 181, 60, rows(1000));
    WriteLog(dir, "b.qkd", kT0 + 7200, 181, 60, rows(2000));  // overlaps a by an hour
    WriteLog(dir, "c.qkd", kT0 + 4 * 3600, 61, 120, rows(3000));
    struct Grid {
        uint32_t start;
        int interval, rows;
    };
    const uint32_t first = kT0 - 180 * 60;
    const Grid grids[] = {{first, 60, 500},      {first + 7, 900, 40},  {first - 3600, 3600, 12},
                          {first + 29, 37, 900}, {first + 31, 20, 1200}, {kT0 + 1234, 300, 60},
                          {first, 86400, 2}};
    for (const Grid& g : grids) {
        for (const char* series : {"FAN", "T1", "BIRDS", "SETPT"}) {
            auto src = Open(dir);
            ASSERT_TRUE(src);
            const auto firstTime = Expand(*src, g.start, g.interval, g.rows, series);
            const auto again = Expand(*src, g.start, g.interval, g.rows, series);
            EXPECT_EQ(firstTime, again) << series << " from " << g.start << " every " << g.interval << " s";
            EXPECT_NE(std::count(again.begin(), again.end(), ""), g.rows) << "the grid meets the files";
        }
    }
}

TEST_F(Log1Source, FilesReadAheadGiveTheRowsOfFilesReadInTurn) {
    // Ten files of three hours, one ending every two hours, FAN counting the
    // samples from 1000 x (file + 1).  While the rows of one file are made the
    // next ones are read and decoded ahead; the fifth one's codes do not end
    // at its end position, so it is dropped when it is opened, and its rows
    // come from its neighbours where they overlap it.
    WriteSite(dir);
    constexpr int kFiles = 10, kDamaged = 4;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".qkd";
        WriteLog(dir, name, kT0 + 7200 * i, 181, 60, [i](size_t r, size_t j) -> int16_t {
            return j == 1 ? static_cast<int16_t>(1000 * (i + 1) + static_cast<int>(r)) : static_cast<int16_t>(200 + j);
        });
        if (i != kDamaged) continue;
        std::fstream f(dir.file(name), std::ios::in | std::ios::out | std::ios::binary);
        char bit;
        f.seekg(92);
        f.get(bit);
        f.seekp(92);
        f.put(static_cast<char>((bit + 1) % 8));
    }
    // The first file, in end order, that reaches the row takes it, with its
    // sample nearest to the row (within half a minute).
    auto expected = [](int64_t t) -> std::string {
        for (int i = 0; i < kFiles; ++i) {
            const int64_t end = kT0 + int64_t{7200} * i, start = end - 180 * 60;
            if (i == kDamaged || t - end > 30) continue;
            if (t < start - 30) return "";
            const int64_t after = t - start - 30;
            return std::to_string(1000 * (i + 1) + (after <= 0 ? 0 : (after + 59) / 60));
        }
        return "";
    };
    struct Grid {
        uint32_t start;
        int interval;
    };
    const uint32_t first = kT0 - 180 * 60;
    const Grid grids[] = {{first, 60}, {first - 3600 + 7, 900}, {first + 29, 37}, {kT0 + 5 * 7200 + 1234, 300}};
    for (const Grid& g : grids) {
        const int rows = static_cast<int>((kT0 + 7200 * (kFiles - 1) + 600 - g.start) / g.interval);
        std::vector<std::string> want;
        for (int r = 0; r < rows; ++r) want.push_back(expected(int64_t{g.start} + int64_t{r} * g.interval));
        auto src = Open(dir);
        ASSERT_TRUE(src);
        // An expansion left part way, files still being read ahead, is
        // replaced by the next one; so is one cut short by a cleanup.
        Expand(*src, kT0 + 3 * 7200, 600, 3, "FAN");
        EXPECT_EQ(Expand(*src, g.start, g.interval, rows, "FAN"), want) << g.start << " every " << g.interval << " s";
        EXPECT_EQ(src->NumDataFiles(), kFiles - 1) << "the damaged file is dropped";
        Expand(*src, first, 60, 200, "FAN");
        EXPECT_EQ(src->Cleanup(false), 0);
        EXPECT_EQ(Expand(*src, g.start, g.interval, rows, "FAN"), want) << "once more";
        Expand(*src, first, 60, 200, "FAN");  // and closed part way
    }
}
