// Speed of opening a chart group on a generated site of one house logging
// 11 channels every 60 s (4 sensors, 2 variable and 1 on/off output, 4
// airspace messages) for 60 days: a group of three charts with 12 series
// over 50 days (4,800 rows of 900 s):
//   open:    the grid load, the expressions' evaluation and the filling of
//            every series, target under 150 ms;
//   SlowFwd: one day later, which leaves the loaded rows and reloads,
//            target under 100 ms; the stored range it writes is shown apart.
// Then the chart frame as the window holds it, 1400 x 900 pixels on Qt's
// offscreen platform:
//   redraw:  every chart of the frame drawn again (each plot's replot and
//            paint), target under 8 ms;
//   SlowFwd in the frame: the same day's scroll with the charts refilled
//            and drawn, target under 30 ms (the stored range is written
//            once the user pauses, not in it);
//   many series: groups naming 10, 100 and 1,000 series over 7 days opened
//            and drawn in the frame: the cost per series stays small and
//            the same, 1,000 series under 2 s.
//
//   bench_charts [FOLDER] [REPEATS]      (the site is generated there once)
#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "airspace/airspace.h"
#include "benchhouses.h"
#include "benchstats.h"
#include "charts/chartframe.h"
#include "charts/chartgroup.h"
#include "charts/chartplot.h"
#include "charts/chartset.h"
#include "charts/chartview.h"
#include "expr/evalstate.h"
#include "farms.h"
#include "platform/consolescreen.h"
#include "platform/formats.h"
#include "platform/registryfile.h"
#include "platform/storedstatus.h"
#include "sites/site.h"
#include "util/datetime.h"
#include "util/files.h"

namespace fs = std::filesystem;
using namespace faldmark;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDays = 60;
constexpr std::array<int, 3> kManySeries{10, 100, 1000};

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Sensors and outputs of the unit (U1S1, U1O1 ...), airspace messages M1 and
// M4 setpoints, M2 a water meter, M3 the head count.
const char kCharts[] =
    "[Bench]\n"
    "Climate=Temperature,C,Setpoint,C,40(S1,S2,S3,S4,M1,M4)\n"
    "Outputs=Output,%,NoTitle,,30,0,100(O1,O2,O3)\n"
    "Water=Water,l,Heads,,30(Water,WaterDay,Heads)\n"
    "[Chart Series]\n"
    "S1=U1S1[0,2,Left,10]\n"
    "S2=U1S2[0,1,Left,14]\n"
    "S3=U1S3[0,1,Left,4]\n"
    "S4=U1S4[0,1,Left,3]\n"
    "M1=#M1[0,1,Right,2]\n"
    "M4=#M4[0,1,Right,1]\n"
    "O1=U1O1[0,1,Left,3]\n"
    "O2=U1O2[0,1,Left,4]\n"
    "O3=U1O3[1,1,Left,146]\n"
    "Water=^#M2[1,1,Left,122]\n"
    "WaterDay=@DAILYTOT(^#M2)[0,2,Left,10]\n"
    "Heads=#M3[0,1,Right,11]\n";

// Groups naming many series, 50 to a chart, each series one of the four
// sensors as a line, bar or points.
std::string ManySeriesGroups() {
    std::string ini, series = "[Chart Series]\n";
    for (int n : kManySeries) {
        ini += "[Many" + std::to_string(n) + "]\n";
        const int charts = (n + 49) / 50;
        for (int c = 0; c < charts; ++c) {
            ini += "C" + std::to_string(c) + "=T,C,NoTitle,," + std::to_string(std::max(1, 100 / charts)) + "(";
            for (int k = c * 50; k < std::min(n, (c + 1) * 50); ++k) ini += (k > c * 50 ? "," : "") + ("N" + std::to_string(k));
            ini += ")\n";
        }
    }
    const int kinds[] = {0, 0, 0, 1, 2};
    for (int k = 0; k < kManySeries.back(); ++k)
        series += "N" + std::to_string(k) + "=U1S" + std::to_string(k % 4 + 1) + "[" + std::to_string(kinds[k % 5]) +
                  ",1,Left," + std::to_string(k % 16) + "]\n";
    // [Chart Series] of the main groups comes first: these keys join it.
    return ini + series.substr(std::string("[Chart Series]\n").size());
}

bool Generate(const std::string& folder) {
    auto farm = rillog::farmgen::BuildGenericFarm(HouseFarmParams(1, kDays));
    if (!farm) return false;
    farm->siteKeys = {"Charts=Bench,Many10,Many100,Many1000"};
    // The main groups' [Chart Series] section last, so that the many
    // series' keys continue it.
    const std::string many = ManySeriesGroups();
    const std::string charts = kCharts;
    const size_t series = charts.find("[Chart Series]");
    const size_t manyKeys = many.find("N0=");
    farm->moreIni = charts.substr(0, series) + many.substr(0, manyKeys) + charts.substr(series) + many.substr(manyKeys);
    return WriteHouseFarm(*farm, folder, kDays);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder =
        rillog::WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-charts").string());
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    TConsoleScreen screen;
    SetScreen(&screen);
    InitFormats(QLocale::c());
    SwitchToISO();
    const RegistryFile registry(QString::fromStdString(folder + "bench.reg"));

    std::string siteIni;
    const bool hasManySeries =
        rillog::ReadFileBytes(folder + "site.ini", siteIni) && siteIni.find("[Many1000]") != std::string::npos;
    if (rillog::FindFiles(folder, "*.qkd").size() != static_cast<size_t>(kDays) || !hasManySeries) {
        std::printf("generating one house, %d days in %s\n", kDays, folder.c_str());
        fs::remove_all(folder);
        if (!Generate(folder)) {
            std::fprintf(stderr, "cannot generate the site\n");
            return 1;
        }
    }

    TEvalState state;
    TSite site(QString::fromStdString(folder), state, nullptr, registry);
    site.CreateAirspaces();
    TAirspace& house = *site.Airspaces.front();
    TStoredStatus status(registry);
    std::vector<double> open, slowFwd, store;
    for (int i = 0; i < repeats; ++i) {
        status.ViewEnd = -1;
        status.ViewDays = 51;  // ending the day after the data: 50 days after the cap
        auto t0 = Clock::now();
        auto set = OpenChartGroup(house, "Bench", status);
        open.push_back(Ms(t0));
        if (!set) {
            std::fprintf(stderr, "the chart group does not open\n");
            return 1;
        }
        if (i == 0)
            std::printf("chart group: %zu charts, %zu series, %d rows (%d with data) from %s\n", set->Charts.size(),
                        set->Series.size(), state.RowCount, state.RowsWithData,
                        rillog::FormatIsoDateTime(house.RangeStart, false).c_str());
        TChartView view(*set, &status, IsoFormats());
        view.ShiftDays(-5);  // room to move on
        t0 = Clock::now();
        view.ShiftDays(1);
        slowFwd.push_back(Ms(t0));
        if (!view.Reloaded) std::fprintf(stderr, "SlowFwd did not reload\n");
        // Each range change writes the stored range through to the settings
        // file (synced to the disk), which SlowFwd includes.
        t0 = Clock::now();
        status.Save();
        store.push_back(Ms(t0));
    }
    std::printf("open a group of 12 series over 50 days: median %.1f ms, best %.1f ms (target under 150 ms)\n",
                Median(open), *std::min_element(open.begin(), open.end()));
    std::printf("SlowFwd (one day later, reloading): median %.1f ms, best %.1f ms (target under 100 ms)\n",
                Median(slowFwd), *std::min_element(slowFwd.begin(), slowFwd.end()));
    std::printf("  of which writing the stored range: median %.1f ms, best %.1f ms\n", Median(store),
                *std::min_element(store.begin(), store.end()));

    // The frame in a window of 1400 x 900 pixels.
    status.ViewEnd = -1;
    status.ViewDays = 51;
    QWidget window;
    window.resize(1400, 900);
    auto* frame = new TChartFrm(&window);
    frame->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();
    if (!frame->OpenGroup(house, QStringLiteral("Bench"), &status)) {
        std::fprintf(stderr, "the chart frame does not open the group\n");
        return 1;
    }
    QApplication::processEvents();
    std::vector<double> redraw, frameFwd;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = Clock::now();
        for (TChartPlot* plot : frame->Plots()) plot->replot(QCustomPlot::rpImmediateRefresh);
        redraw.push_back(Ms(t0));
    }
    frame->ShiftDays(-repeats - 1);
    for (int i = 0; i < repeats; ++i) {
        auto t0 = Clock::now();
        frame->ShiftDays(1);
        QApplication::processEvents();
        frameFwd.push_back(Ms(t0));
    }
    std::printf("redraw of the frame (%zu charts, 1400 x 900): median %.1f ms, best %.1f ms (target under 8 ms; "
                "21-27 ms with the plot's own graphs and bars)\n",
                frame->Plots().size(), Median(redraw), *std::min_element(redraw.begin(), redraw.end()));
    std::printf("SlowFwd in the frame (reload, refill, redraw): median %.1f ms, best %.1f ms (target under 30 ms; "
                "57-78 ms with the plot's own graphs and the range written at once)\n",
                Median(frameFwd), *std::min_element(frameFwd.begin(), frameFwd.end()));
    frame->FreeChartSet();

    // Groups of many series, each opened and drawn once over 7 days; the
    // cost of each series more than the group before shows the growth.
    double before = 0;
    int seriesBefore = 0;
    for (int n : kManySeries) {
        status.ViewEnd = -1;
        status.ViewDays = 7;
        auto t0 = Clock::now();
        if (!frame->OpenGroup(house, QStringLiteral("Many%1").arg(n), &status)) {
            std::fprintf(stderr, "the group of %d series does not open\n", n);
            return 1;
        }
        for (TChartPlot* plot : frame->Plots()) plot->replot(QCustomPlot::rpImmediateRefresh);
        QApplication::processEvents();
        const double ms = Ms(t0);
        const double perSeries = ms / n;
        std::printf("a group of %4d series (%zu charts) opened and drawn: %.0f ms, %.2f ms a series%s\n", n,
                    frame->Plots().size(), ms, perSeries,
                    n == 1000 ? " (target under 2 s; about 48 ms a series with the plot's own graphs)" : "");
        if (seriesBefore > 0)
            std::printf("  each series more than %d: %.2f ms\n", seriesBefore, (ms - before) / (n - seriesBefore));
        before = ms;
        seriesBefore = n;
        frame->FreeChartSet();
    }
    SetScreen(nullptr);
    return 0;
}
