// Decoding speed of controller log files: codes per second on one core.
// Generates a site of 60 series logged every 60 s (daily files of 26 hours),
// encodes a week of files in memory and decodes every record of every file
// over and over.
//
//   bench_log_decode [SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchsite.h"
#include "log1.h"
#include "logwriter.h"

using namespace rillog;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    TDateTime start = 0;
    EncodeDate(2024, 1, 1, start);
    const farmgen::TGenericParams p = BenchSiteParams(7, start);
    auto farm = farmgen::BuildGenericFarm(p);
    const size_t C = farm->channels.size();

    std::vector<Wendal1::TLog1> logs;
    size_t bytes = 0;
    for (int d = 0; d < p.days; ++d) {
        size_t last = static_cast<size_t>(d + 1) * 1440, first = last > 1560 ? last - 1560 : 0;
        farmgen::TLogSpec spec;
        spec.channels = farm->channels;
        spec.values = farm->raw.data() + first * C;
        spec.rows = last - first + 1;
        spec.stamp = farmgen::StampOf(p.start) + static_cast<uint32_t>(last * 60);
        spec.startBit = static_cast<uint32_t>(d * 977);
        std::vector<uint8_t> image;
        if (!farmgen::EncodeLog(spec, image)) return 1;
        logs.emplace_back();
        if (!logs.back().ReadImage(image.data(), image.size())) return 1;
        bytes += image.size();
    }

    std::vector<int16_t> values(C);
    uint64_t codes = 0, passes = 0;
    long check = 0;
    auto t0 = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        for (Wendal1::TLog1& log : logs) {
            log.Rewind();
            for (int r = 0; r < log.Records(); ++r) log.DecodeRecord(values.data());
            if (!log.AtEnd()) return 1;
            codes += static_cast<uint64_t>(log.Records()) * C;
            check += values[0];
        }
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    std::printf("decode: %zu files, %zu channels, %.1f KB, %.2f bits a code\n", logs.size(), C, bytes / 1024.0,
                8.0 * static_cast<double>(bytes) * static_cast<double>(passes) / static_cast<double>(codes));
    std::printf("decode: %.1f million codes per second (target 150)   [%llu passes, check %ld]\n",
                static_cast<double>(codes) / elapsed / 1e6, static_cast<unsigned long long>(passes), check);
    return 0;
}
