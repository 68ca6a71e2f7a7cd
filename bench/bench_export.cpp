// The data export of a year of 60 series at 900 s (35,040 rows) to CSV,
// beside the raw expansion of the same rows, on the site bench_log_site
// uses (generated there on the first run).
//
//   bench_export [FOLDER]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchsite.h"
#include "commands/export.h"
#include "logmgr/logmgr.h"
#include "platform/formats.h"
#include "util/files.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The site must hold exactly this many daily .qkd files. Any other count, such as a folder left
// half written, makes main regenerate it from scratch.
constexpr int kDays = 365;

// Elapsed seconds since t0, read from the steady clock so that changes to the wall clock do not
// distort the timings.
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
    using namespace faldmark;
    QCoreApplication app(argc, argv);
    // With no argument this is the same temp folder bench_log_site uses, so both benchmarks share
    // one generated site.
    const std::string folder =
        rillog::WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-log").string());
    TDateTime start = 0;
    rillog::EncodeDate(2024, 1, 1, start);
    // The whole folder is removed before it is regenerated, so stale log files cannot mix with the
    // new ones.
    if (rillog::FindFiles(folder, "*.qkd").size() != kDays) {
        std::printf("generating %d days of 60 series in %s\n", kDays, folder.c_str());
        fs::remove_all(folder);
        auto farm = rillog::farmgen::BuildGenericFarm(BenchSiteParams(kDays, start));
        rillog::farmgen::TFileLayout layout;
        layout.spanHours = 24;
        layout.overlapHours = 2;
        layout.jitterMinutes = 15;
        // WriteFarm returns a count of files; anything short of one file per day counts as
        // failure.
        if (!farm || rillog::farmgen::WriteFarm(*farm, folder, layout) != kDays) {
            std::fprintf(stderr, "cannot generate the site\n");
            return 1;
        }
    }
    // Number formats are fixed to the C locale rather than the machine's, and SwitchToISO is
    // applied before any export runs.
    InitFormats(QLocale::c());
    SwitchToISO();

    TLogMgr log;
    if (!log.AddSource(QString::fromStdString(folder), QStringLiteral("*.qkd"), QStringLiteral("bench.ste"),
                       QStringLiteral("STE"))) {
        std::fprintf(stderr, "cannot open the site\n");
        return 1;
    }
    const int width = log.GetWidth();
    // 86400 s / 900 s = 96 rows a day, so 365 days give 35,040 rows.
    const long rows = kDays * 96L;

    // The raw expansion: every series, every row, nothing written.
    double expand = 1e9;
    // The best of three runs is kept, so one slow run from a cold disk or cache does not set the
    // figure.
    for (int run = 0; run < 3; ++run) {
        // InitExpansion receives raw pointers into these buffers, so they must stay alive for
        // every NextRow of the same run.
        std::vector<double> values(static_cast<size_t>(width));
        std::vector<quint8> flags(values.size(), 0);
        const auto t0 = Clock::now();
        log.InitExpansion(900, values.data(), flags.data(), start);
        for (long r = 0; r < rows; ++r) log.NextRow();
        expand = std::min(expand, Since(t0));
    }

    TExportRequest request;
    // Every series index from 0 to width - 1 is exported, the same set the raw expansion fills.
    for (int i = 0; i < width; ++i) request.Series.push_back(i);
    request.StartDate = start;
    // With kDays = 365 the end date is start + 364.
    request.EndDate = start + kDays - 1;
    request.SiteColumn = true;
    request.SiteName = QStringLiteral("bench");
    request.Directory = QString::fromStdString((fs::temp_directory_path() / "faldmark-bench-export").string());
    request.FileName = QStringLiteral("bench.csv");
    double exported = 1e9;
    QString path;
    // Each of the three runs writes the same directory and file name; the fastest time is kept.
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        path = ExportData(log, request, Formats());
        exported = std::min(exported, Since(t0));
    }
    // The size printed is that of the file written by the last export.
    std::printf("export: %ld rows x %d series at 900 s to CSV (%.1f MB): %.3f s (goal under 0.5 s); "
                "raw expansion of the same rows %.3f s\n",
                rows, width, static_cast<double>(fs::file_size(path.toStdString())) / 1e6, exported, expand);
    return 0;
}
