// A year of a generated site through librillog's exports: 60 series logged
// every 60 s, in daily files of 26 hours (two hours of overlap).  Measures a
// cold Open (no cache file), a warm Open (with qklogd.dat) and a full-year
// expansion of every series at 900 s.
//
//   bench_log_site [FOLDER]      (generated there on the first run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchsite.h"
#include "rillog.h"
#include "util/files.h"

namespace fs = std::filesystem;
using namespace rillog;
using Clock = std::chrono::steady_clock;

namespace {

// The site must hold exactly this many .qkd files, or main regenerates it.
constexpr int kDays = 365;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool Generate(const std::string& folder, TDateTime start) {
    auto farm = farmgen::BuildGenericFarm(BenchSiteParams(kDays, start));
    // The printed figures assume 60 series, so a farm with any other channel count is rejected.
    if (!farm || farm->channels.size() != 60) return false;
    farmgen::TFileLayout layout;
    // A 24-hour span plus 2 hours of overlap gives the 26-hour daily files.
    layout.spanHours = 24;
    layout.overlapHours = 2;
    layout.jitterMinutes = 15;
    return farmgen::WriteFarm(*farm, folder, layout) == kDays;
}

// The open goes through the library's C export; main treats a null handle as failure.
RillogHandle OpenSite(const std::string& folder) {
    return _Rillog1_NewSource(nullptr, folder.c_str(), "*.qkd", "bench.ste", "STE");
}

}  // namespace

int main(int argc, char** argv) {
    // The folder ends in a separator, because file names are appended to it directly below.
    const std::string folder = WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-log").string());
    TDateTime start = 0;
    EncodeDate(2024, 1, 1, start);
    if (FindFiles(folder, "*.qkd").size() != kDays) {
        std::printf("generating %d days of 60 series in %s\n", kDays, folder.c_str());
        auto t0 = Clock::now();
        fs::remove_all(folder);
        if (!Generate(folder, start)) {
            std::fprintf(stderr, "cannot generate the site\n");
            return 1;
        }
        std::printf("generated in %.1f s\n", Since(t0));
    }
    uintmax_t bytes = 0;
    for (const std::string& name : FindFiles(folder, "*.qkd")) bytes += fs::file_size(folder + name);
    std::printf("site: 60 series, %d daily files, %.1f MB of log files\n", kDays, static_cast<double>(bytes) / 1e6);

    // Cold: no cache file, every header is read.
    double cold = 1e9, warm = 1e9;
    // Before each of the three opens the cache file is deleted, so every header must be read
    // again. The best time is kept.
    for (int i = 0; i < 3; ++i) {
        fs::remove(folder + "qklogd.dat");
        auto t0 = Clock::now();
        RillogHandle h = OpenSite(folder);
        cold = std::min(cold, Since(t0));
        if (!h) return 1;
        _Rillog1_Close(h);
    }
    // Nothing is deleted here, so these opens use whatever qklogd.dat the earlier opens left
    // behind.
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        RillogHandle h = OpenSite(folder);
        warm = std::min(warm, Since(t0));
        if (!h) return 1;
        _Rillog1_Close(h);
    }
    std::printf("open: cold %.1f ms, warm %.1f ms (target under 50 ms)\n", cold * 1e3, warm * 1e3);

    // This handle stays open through both expansions and is closed after them.
    RillogHandle h = OpenSite(folder);
    const int32_t width = _Rillog1_Width(h);
    std::vector<double> val(static_cast<size_t>(width));
    std::vector<uint8_t> ok(val.size(), 0);
    const long rows = kDays * 96L;
    double times[2];
    long filled = 0;
    // times[0] is the first full-year expansion; times[1] repeats it on the same handle.
    for (double& t : times) {
        auto t0 = Clock::now();
        // Each pass restarts the expansion at the start date and resets filled, so the second pass
        // counts afresh.
        _Rillog1_InitExpansion(h, start, 900, val.data(), ok.data());
        filled = 0;
        for (long r = 0; r < rows; ++r) {
            _Rillog1_NextRow(h);
            // Counts nonzero flags over every row and series. The percentage divides this by rows
            // times width, for example 35,040 × 60 = 2,102,400 slots.
            for (int32_t k = 0; k < width; ++k) filled += ok[k] != 0;
        }
        t = Since(t0);
    }
    _Rillog1_Close(h);
    std::printf("expand: %ld rows x %d series at 900 s: first %.3f s, again %.3f s (target under 0.5 s); %.1f%% filled\n",
                rows, width, times[0], times[1], 100.0 * static_cast<double>(filled) / (static_cast<double>(rows) * width));
    return 0;
}
