// Decoding speed of controller log files: codes per second on one core.
// Generates a site of 60 series logged every 60 s (daily files of 26 hours),
// encodes a week of files in memory and decodes every record of every file
// over and over: whole files at a time, as the library decodes them, and
// record by record.
//
//   bench_log_decode [SECONDS]
#include <chrono>
#include <cstdio>
#include <algorithm>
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

    // The library decodes a file's records in one call (a file's first
    // sample, the records between two grid rows); record by record is shown
    // beside it.
    auto run = [&](bool wholeFile, double& rate, uint64_t& passes, long& check) {
        std::vector<int16_t> values(C);
        uint64_t codes = 0;
        passes = 0;
        check = 0;
        const auto t0 = Clock::now();
        double elapsed = 0;
        while (elapsed < seconds) {
            for (Wendal1::TLog1& log : logs) {
                std::fill(values.begin(), values.end(), 0);
                log.Rewind();
                if (wholeFile) {
                    if (!log.DecodeRecords(values.data(), log.Records())) return false;
                } else {
                    for (int r = 0; r < log.Records(); ++r)
                        if (!log.DecodeRecord(values.data())) return false;
                }
                if (!log.AtEnd()) return false;
                codes += static_cast<uint64_t>(log.Records()) * C;
                if (passes == 0)
                    for (int16_t v : values) check += v;  // the same both ways
            }
            ++passes;
            elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        rate = static_cast<double>(codes) / elapsed / 1e6;
        return true;
    };
    double whole = 0, single = 0;
    uint64_t passes = 0, singlePasses = 0;
    long check = 0, singleCheck = 0;
    if (!run(true, whole, passes, check) || !run(false, single, singlePasses, singleCheck)) {
        std::fprintf(stderr, "bench_log_decode: a generated file does not decode\n");
        return 1;
    }
    double codesPerPass = 0;
    for (const Wendal1::TLog1& log : logs) codesPerPass += static_cast<double>(log.Records()) * static_cast<double>(C);
    std::printf("decode: %zu files, %zu channels, %.1f KB, %.2f bits a code\n", logs.size(), C, bytes / 1024.0,
                8.0 * static_cast<double>(bytes) / codesPerPass);
    std::printf("decode: %.1f million codes per second, whole files (target 1000)   [%llu passes, check %ld]\n",
                whole, static_cast<unsigned long long>(passes), check);
    std::printf("decode: %.1f million codes per second, record by record   [%llu passes, check %ld]\n", single,
                static_cast<unsigned long long>(singlePasses), singleCheck);
    return 0;
}
