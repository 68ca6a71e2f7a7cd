// Opening log sources whose site files hold very many devices, through
// librillog's exports: 32,769 devices; the largest site file the format
// allows (65,535 sensors, outputs and airspace messages each) whose names
// repeat so that the tree takes its most series, 32,767; and the same size
// with every name distinct, which is refused as more series than a tree
// holds.  Each site has one small log file.
//
//   bench_site_open [FOLDER]      (the sites are written there, then removed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "farm.h"
#include "logwriter.h"
#include "rillog.h"
#include "sitefile.h"
#include "util/files.h"

namespace fs = std::filesystem;
using namespace rillog;
using namespace rillog::Wendal1;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kStamp = 1700000000;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A site of `perKind` sensors, outputs and airspace messages, named D0, D1,
// ... with the numbers taken modulo `distinct`, and one log file of two
// hours that carries the first sensor.
bool WriteSite(const std::string& folder, int perKind, int distinct) {
    fs::create_directories(folder);
    TSite site;
    int n = 0;
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < perKind; ++i, ++n) {
            TDev* dev = kind == 0 ? static_cast<TDev*>(new TSensor) : kind == 1 ? static_cast<TDev*>(new TOutput)
                                                                                : static_cast<TDev*>(new TAsm);
            dev->SetName("D" + std::to_string(n % distinct));
            dev->SetAddress(static_cast<uint16_t>(kind == 2 ? TAsm::MakeAddress(i % 31 + 1, i / 31 % 16, i / 496 % 128)
                                                            : i));
            dev->SetLogged(1);
            site.AddDevice(dev);
        }
    site.SortDevices();
    if (!farmgen::WriteSiteFile(site, folder + "big.ste")) return false;

    std::vector<int16_t> values(120, 900);
    farmgen::TLogSpec spec;
    spec.channels = {TLDI::Make(kLdtSensor, 0)};
    spec.values = values.data();
    spec.rows = values.size();
    spec.stamp = kStamp;
    return farmgen::WriteLogFile(folder + "a.qkd", spec);
}

// The best of three opens in seconds; width the series the tree has, 0 when
// refused (reason then holds why).
double TimeOpen(const std::string& folder, int& width, std::string& reason) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        fs::remove(folder + "qklogd.dat");
        auto t0 = Clock::now();
        RillogHandle h = _Rillog1_NewSource(nullptr, folder.c_str(), "*.qkd", "big.ste", "STE");
        best = std::min(best, Since(t0));
        width = h ? _Rillog1_Width(h) : 0;
        reason = h ? "" : _Rillog1_LastError();
        if (h) _Rillog1_Close(h);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = WithSlash(argc > 1 ? argv[1] : (fs::temp_directory_path() / "faldmark-bench-site").string());
    struct Case {
        const char* what;
        int perKind, distinct;
    } cases[] = {
        {"32,769 devices, 32,767 distinct names", 10923, 32767},
        {"largest site file (196,605 devices), 32,767 distinct names", 65535, 32767},
        {"largest site file (196,605 devices), all names distinct", 65535, 3 * 65535},
    };
    int rc = 0;
    for (const Case& c : cases) {
        const std::string folder = base + std::to_string(c.perKind) + "-" + std::to_string(c.distinct) + "/";
        if (!WriteSite(folder, c.perKind, c.distinct)) {
            std::fprintf(stderr, "cannot write the site in %s\n", folder.c_str());
            return 1;
        }
        int width = 0;
        std::string reason;
        const double seconds = TimeOpen(folder, width, reason);
        std::printf("%s: site file %.1f MB, open %.0f ms (target well under 1 s), ",
                    c.what, static_cast<double>(fs::file_size(folder + "big.ste")) / 1e6, seconds * 1e3);
        if (width > 0)
            std::printf("%d series\n", width);
        else
            std::printf("refused: %s\n", reason.c_str());
        if (seconds >= 1.0) rc = 1;
        fs::remove_all(folder);
    }
    return rc;
}
