// Speed of faldmark-web on loopback, the real program serving a generated
// site of 10 houses (each its own controller logging 11 channels every 60 s
// for a year, 10 report columns per house, one chart group of two charts):
//   server time per request, the site kept open between requests, measured
//   as a request's round trip on loopback from a client of this program:
//     the overview page of the site (goal under 50 ms),
//     a 7-day chart page of one house (goal under 100 ms);
//   requests per second with 20 concurrent clients (threads of this
//   program, one connection per request) asking for the overview page.
// The first request of each, which opens the site or draws the chart for
// the first time, is shown apart.
//
//   bench_web [FOLDER] [REPEATS]      (the site is generated there once)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "benchhouses.h"
#include "benchstats.h"
#include "farms.h"
#include "httpclient.h"
#include "util/datetime.h"
#include "util/files.h"
#include "webprocess.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kHouses = 10;
constexpr int kDays = 366;
constexpr int kClients = 20;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The report columns and one chart group of two charts.
const std::string kSiteIni = std::string(kHouseReportColumns) +
                             "[Climate]\n"
                             "Temps=Temperature,C,NoTitle,,60(Setpoint,Outside)\n"
                             "Fan=Fan,%,NoTitle,,40,0,105(Fan)\n"
                             "[Chart Series]\n"
                             "Setpoint=#M1[0,2,Left,4]\n"
                             "Outside=U1S1[0,1,Left,6]\n"
                             "Fan=U1O1[0,1,Left,3]\n";

bool Generate(const std::string& folder) {
    auto farm = rillog::farmgen::BuildGenericFarm(HouseFarmParams(kHouses, kDays));
    if (!farm) return false;
    farm->siteKeys = {kHouseReportColumnsKey, "Charts=Climate"};
    farm->moreIni = kSiteIni;
    return WriteHouseFarm(*farm, folder, kDays);
}

struct Figures {
    double first = 0;
    std::vector<double> rest;
};

Figures Time(int port, const std::string& target, int repeats) {
    Figures f;
    for (int i = 0; i <= repeats; ++i) {
        const auto t0 = Clock::now();
        const HttpAnswer a = Get(port, target);
        const double ms = Ms(t0);
        if (a.status != 200) {
            // Thrown, not exit(): the server is stopped on the way out.
            throw std::runtime_error(target + ": status " + std::to_string(a.status) + "\n" + a.body.substr(0, 300));
        }
        if (i == 0) f.first = ms;
        else f.rest.push_back(ms);
    }
    return f;
}

void Print(const char* what, const Figures& f, double goal) {
    std::vector<double> v = f.rest;
    std::sort(v.begin(), v.end());
    std::printf("%-26s first %7.1f ms   median %7.1f ms   p90 %7.1f ms   (goal under %.0f ms)\n", what, f.first,
                Median(v), v[v.size() * 9 / 10], goal);
}

}  // namespace

// Runs the measurements against a server it starts; throws when a page fails.
int Serve(const std::string& registry, const std::string& folder, int repeats);

int main(int argc, char** argv) {
    const std::string folder =
        rillog::WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-web").string());
    const int repeats = argc > 2 ? std::max(3, std::atoi(argv[2])) : 20;
    const std::string site = folder + "Bench";
    if (rillog::FindFiles(rillog::WithSlash(site), "*.qkd").size() != static_cast<size_t>(kDays)) {
        std::printf("generating %d houses, %d days in %s\n", kHouses, kDays, site.c_str());
        fs::remove_all(folder);
        fs::create_directories(folder + "home");
        if (!Generate(rillog::WithSlash(site))) {
            std::fprintf(stderr, "cannot generate the site\n");
            return 1;
        }
    }
    const std::string registry = folder + "bench.reg";
    fs::remove(registry);
    const std::string add = "FALDMARK_REGISTRY='" + registry + "' '" FALDMARK_CLI "' sites add '" + site + "' > /dev/null";
    if (std::system(add.c_str()) != 0) {
        std::fprintf(stderr, "cannot register the site\n");
        return 1;
    }

    try {
        return Serve(registry, folder, repeats);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int Serve(const std::string& registry, const std::string& folder, int repeats) {
    WebProcess server(registry, folder + "home", {"--listen", "127.0.0.1:0"});
    const int port = server.port();
    std::printf("faldmark-web on 127.0.0.1:%d, %d houses, %d days; %d requests each\n", port, kHouses, kDays, repeats);
    Print("overview page (1 day)", Time(port, "/site/Bench/?days=1", repeats), 50);
    Print("overview page (30 days)", Time(port, "/site/Bench/?days=30", repeats), 50);
    Print("chart page (7 days)", Time(port, "/site/Bench/U5A1/chart/Climate?end=2024-12-31&days=7", repeats), 100);
    Print("chart page (30 days)", Time(port, "/site/Bench/U5A1/chart/Climate?end=2024-12-31&days=30", repeats), 100);

    // 20 clients at once for a few seconds.
    std::atomic<long> done{0}, failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    const auto t0 = Clock::now();
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&] {
            while (!stop) {
                if (Get(port, "/site/Bench/?days=7").status == 200) ++done;
                else ++failed;
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    stop = true;
    for (auto& t : clients) t.join();
    const double seconds = Ms(t0) / 1000;
    std::printf("%d concurrent clients, overview page: %.0f requests/s (%ld answered, %ld failed in %.1f s)\n", kClients,
                done / seconds, done.load(), failed.load(), seconds);
    return failed == 0 ? 0 : 1;
}
