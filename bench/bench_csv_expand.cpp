// Expands a generated folder of CSV files onto a 900 s grid and compares the
// time with pandas doing the same job and with `wc -l` reading the files.
//
//   bench_csv_expand [ROWS] [FOLDER]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rillog.h"
#include "util/datetime.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Each row has 10 values, the rows are spread over 8 files, and there is one row every 60 s.
constexpr int kColumns = 10;
constexpr int kFiles = 8;
constexpr int kStep = 60;  // seconds between CSV rows

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Generate(const fs::path& folder, long rows) {
    fs::create_directories(folder);
    // Ceiling division: 2,000,000 rows give 250,000 per file. 10 rows give 2 per file, so only 5
    // files are written before r reaches rows.
    long perFile = (rows + kFiles - 1) / kFiles;
    long r = 0;
    unsigned seed = 12345;
    for (int f = 0; f < kFiles && r < rows; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "data%02d.csv", f);
        FILE* out = std::fopen((folder / name).c_str(), "w");
        std::fputs("Date,Time", out);
        for (int c = 0; c < kColumns; ++c) std::fprintf(out, ",S%d", c);
        std::fputc('\n', out);
        for (long i = 0; i < perFile && r < rows; ++i, ++r) {
            // Row times start at day 40000 and advance 60/86400 of a day per row.
            rillog::DateParts p = rillog::DecodeDateTime(40000.0 + r * kStep / 86400.0);
            std::fprintf(out, "%04d-%02d-%02d,%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
            for (int c = 0; c < kColumns; ++c) {
                // The fixed seed makes every run write the same values. (seed >> 16) % 4000 / 10 -
                // 100 ranges from -100.0 to 299.9.
                seed = seed * 1103515245u + 12345u;
                std::fprintf(out, ",%.1f", (seed >> 16) % 4000 / 10.0 - 100);
            }
            std::fputc('\n', out);
        }
        std::fclose(out);
    }
}

// Returns -1 when the command exits nonzero, which the report shows as "not available".
double TimeCommand(const std::string& cmd) {
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    if (rc != 0) return -1;
    return Seconds(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
    long rows = argc > 1 ? std::atol(argv[1]) : 2000000;
    fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "faldmark-bench-csv";
    // An existing folder is reused as it stands, whatever ROWS asks for.
    if (!fs::exists(folder / "data00.csv")) {
        std::printf("generating %ld rows x %d columns in %s\n", rows, kColumns, folder.c_str());
        Generate(folder, rows);
    }
    const int interval = 900;
    // The grid spans the same time as the CSV rows: 2,000,000 × 60 / 900 = 133,333 grid rows.
    const long gridRows = rows * kStep / interval;

    // The timing covers opening the source, expanding every grid row and closing.
    auto t0 = Clock::now();
    RillogHandle h = _Rillog1_NewSource(nullptr, folder.c_str(), "*.csv", "", "CSV");
    if (!h) {
        std::fprintf(stderr, "no source in %s\n", folder.c_str());
        return 1;
    }
    std::vector<double> val(_Rillog1_Width(h));
    std::vector<uint8_t> ok(val.size());
    double sum = 0;
    // The grid starts at day 40000 with 900 s steps, and each NextRow fills the val and ok buffers
    // given here.
    _Rillog1_InitExpansion(h, 40000.0, interval, val.data(), ok.data());
    for (long r = 0; r < gridRows; ++r) {
        _Rillog1_NextRow(h);
        // The sum of the first column's valid values is printed as a check figure, so runs can be
        // compared.
        if (ok[0]) sum += val[0];
    }
    _Rillog1_Close(h);
    auto t1 = Clock::now();
    double ours = Seconds(t0, t1);

    std::string dir = folder.string();
    if (std::getenv("BENCH_ONLY_RILLOG")) {  // for profiling the library alone
        std::printf("librillog expand: %.3f s\n", ours);
        return 0;
    }
    // The baseline is reading every file through cat into wc.
    double wc = TimeCommand("cat " + dir + "/*.csv | wc -l > /dev/null");
    std::string script = std::string(FALDMARK_BENCH_DIR) + "/pandas_expand.py";
    double pandas = TimeCommand("/usr/bin/python3 " + script + " " + dir + " 2009-07-06 " + std::to_string(interval) + " " +
                                std::to_string(gridRows) + " > /dev/null");

    std::printf("rows %ld x %d columns, %ld grid rows (check %.1f)\n", rows, kColumns, gridRows, sum);
    std::printf("librillog expand: %.3f s\n", ours);
    std::printf("wc -l:            %.3f s\n", wc);
    if (pandas >= 0)
        std::printf("pandas:           %.3f s\n", pandas);
    else
        std::printf("pandas:           not available (python3-pandas)\n");
    // Each ratio is printed only when both of its timings are above zero.
    if (pandas > 0) std::printf("pandas / librillog: %.2f (target >= 2)\n", pandas / ours);
    if (wc > 0) std::printf("librillog / wc -l:  %.2f (target <= 4)\n", ours / wc);
    return 0;
}
