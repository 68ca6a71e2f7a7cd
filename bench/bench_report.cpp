// Speed of the airspace reports on a generated site of 10 houses, each with
// its own controller logging 11 channels every 60 s for a year (daily
// downloads): 4 sensors, 2 variable and 1 on/off output, and 4 airspace
// messages (setpoints, a water meter, a head count), with 10 report
// columns per house over a batch of 365 days:
//   overview: every house's report computed (one grid load and the daily
//             evaluation per house), target under 60 ms;
//   report:   one house's report again with the site open, target under
//             25 ms, and on a site just opened.
// Opening the site (data sources and airspaces) is shown apart.
//
//   bench_report [FOLDER] [REPEATS]      (the site is generated there once)
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "airspace/airspace.h"
#include "benchhouses.h"
#include "benchstats.h"
#include "airspace/overview.h"
#include "expr/evalstate.h"
#include "farms.h"
#include "platform/consolescreen.h"
#include "platform/formats.h"
#include "platform/registryfile.h"
#include "sites/site.h"
#include "util/datetime.h"
#include "util/files.h"

namespace fs = std::filesystem;
using namespace faldmark;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHouses = 10;
constexpr int kDays = 366;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

bool Generate(const std::string& folder) {
    const rillog::farmgen::TGenericParams p = HouseFarmParams(kHouses, kDays);
    auto farm = rillog::farmgen::BuildGenericFarm(p);
    if (!farm) return false;
    farm->siteKeys = {kHouseReportColumnsKey};
    farm->moreIni = kHouseReportColumns;
    if (!WriteHouseFarm(*farm, folder, kDays)) return false;
    // Every house's batch began 365 days before the last day.
    std::string user;
    for (const std::string& a : farm->airspaces)
        user += "[" + a.substr(0, a.find('(')) + "]\nLiveBatchStart=" +
                std::to_string(static_cast<long>(p.start) + kDays - 365) + "\n";
    FILE* f = std::fopen((folder + "qkuser.ini").c_str(), "w");
    if (!f) return false;
    std::fputs(user.c_str(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string folder =
        rillog::WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-report").string());
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    TConsoleScreen screen;
    SetScreen(&screen);
    InitFormats(QLocale::c());
    SwitchToISO();
    // No settings of the user's: a registry file of the bench's own.
    const RegistryFile registry(QString::fromStdString(folder + "bench.reg"));

    if (rillog::FindFiles(folder, "*.qkd").size() != static_cast<size_t>(kDays)) {
        std::printf("generating %d houses, %d days in %s\n", kHouses, kDays, folder.c_str());
        auto t0 = Clock::now();
        fs::remove_all(folder);
        if (!Generate(folder)) {
            std::fprintf(stderr, "cannot generate the site\n");
            return 1;
        }
        std::printf("generated in %.1f s\n", Ms(t0) / 1000);
    }

    std::vector<double> open, overview, report;
    for (int i = 0; i < repeats; ++i) {
        TEvalState state;
        auto t0 = Clock::now();
        TSite site(QString::fromStdString(folder), state, nullptr, registry);
        site.CreateAirspaces();
        open.push_back(Ms(t0));
        if (i == 0)
            std::printf("site: %zu houses, %d series, %zu report columns each, batches of %d days\n",
                        site.Airspaces.size(), site.LogMgr->GetWidth(), site.Airspaces[0]->ReportItems.size(),
                        site.Airspaces[0]->BatchDays);

        TOverview o;
        t0 = Clock::now();
        o.Show(site, 3);
        overview.push_back(Ms(t0));
        if (i == 0) {
            std::printf("overview, 30 days:\n");
            for (const QStringList& row : o.Grid.Rows) std::printf("  %s\n", qPrintable(row.join(u'\t')));
        }

        // One house again, from scratch.
        TAirspace& house = *site.Airspaces[kHouses / 2];
        house.BuildViews();
        house.MakeCurrent();
        t0 = Clock::now();
        house.ComputeReport();
        report.push_back(Ms(t0));
    }
    // One house's report on a site just opened, nothing read before it.
    std::vector<double> alone;
    for (int i = 0; i < repeats; ++i) {
        TEvalState state;
        TSite site(QString::fromStdString(folder), state, nullptr, registry);
        site.CreateAirspaces();
        TAirspace& house = *site.Airspaces[kHouses / 2];
        house.MakeCurrent();
        auto t0 = Clock::now();
        house.ComputeReport();
        alone.push_back(Ms(t0));
    }
    std::printf("open site and create airspaces: median %.1f ms\n", Median(open));
    std::printf("overview (%d reports of %d days): median %.1f ms, best %.1f ms (target under 60 ms)\n", kHouses,
                365, Median(overview), *std::min_element(overview.begin(), overview.end()));
    std::printf("one house's report, site open: median %.1f ms, best %.1f ms (target under 25 ms)\n", Median(report),
                *std::min_element(report.begin(), report.end()));
    std::printf("one house's report, site just opened: median %.1f ms, best %.1f ms\n", Median(alone),
                *std::min_element(alone.begin(), alone.end()));
    SetScreen(nullptr);
    return 0;
}
