// farmgen: writes controller sites for demos, tests and benchmarks.
//
//   farmgen demo FOLDER [options]   the demo farm Demo1 (ProcID and SiteID 1dmo)
//   farmgen site FOLDER [options]   a generated site of any size
//   farmgen server FOLDER --farm SITEFOLDER [options]
//                                   the download servers' tree for a demo farm
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "farms.h"
#ifdef FARMGEN_SERVER
#include "servercommand.h"
#endif
#include "sensortypes.h"
#include "util/commatext.h"
#include "util/files.h"
#include "util/textutil.h"

using namespace rillog;
using namespace rillog::farmgen;
namespace fs = std::filesystem;

namespace {

// Printed to stderr by Usage and to stdout for -h or --help; the server lines are there only when
// FARMGEN_SERVER is defined.
const char kUsage[] =
    "usage:\n"
    "  farmgen demo FOLDER [--days N] [--start yyyy-mm-dd | --end yyyy-mm-dd] [--seed N] [--replace]\n"
    "                      [--download-names]\n"
    "  farmgen site FOLDER [--procid ID] [--units N] [--airspaces N] [--rooms N]\n"
    "                      [--sensors N] [--types TYPE,...] [--not-logged N]\n"
    "                      [--outputs N] [--onoff N] [--messages N]\n"
    "                      [--days N] [--interval SECONDS] [--span HOURS] [--overlap HOURS]\n"
    "                      [--ext qkd|log] [--start yyyy-mm-dd | --end yyyy-mm-dd] [--seed N]\n"
    "                      [--csv] [--replace] [--download-names]\n"
#ifdef FARMGEN_SERVER
    "  farmgen server FOLDER --farm SITEFOLDER [--days N] [--seed N] [--host HOST[:PORT]] [--replace]\n"
#endif
    "Writes a site folder: site.ini, the site file PROCID.ste, one log file per\n"
    "download span (each reaching back by the overlap) and CSV files.  The data cover\n"
    "the days from --start, or up to and including --end (the last record falls at\n"
    "the midnight after it).  The demo farm ends yesterday unless told otherwise, so\n"
    "that its figures are current; a generated site starts on 2025-02-01.  The demo farm\n"
    "has 2 units with 2 broiler houses each, logged every 60 s, daily downloads, 90 days\n"
    "unless --days says otherwise (a generated site: 60 days).\n"
    "Sensors and outputs: at most 8 of each per unit.  TYPE is a sensor type name\n"
    "(TS4-C, RHS5V, PT1K, ...) or index 0-23.  A folder that is not empty is refused\n"
    "unless --replace is given, which first removes its log files, log cache, CSV, batch and\n"
    "model files.  The demo farm comes with its report: report and overview columns (site.ini,\n"
    "qkt.dat), each house's current flock as its batch start (qkuser.ini), breed targets and\n"
    "the record of House 1's last finished flock as model files, and that flock's batch file.\n"
    "--download-names names the log files by their download's time, PROCID-yyyy-mm-dd-hhmm.qkd,\n"
    "as the download servers hold them.\n"
#ifdef FARMGEN_SERVER
    "The server command writes what the download servers hold for a demo farm made with\n"
    "--download-names: the encrypted server index (tovan/), the shared templates, the site's\n"
    "access file and its data folder with the farm's log files and N more days (default 3),\n"
    "newer site files, CSV, batch and lookup-table files, each folder with a listing page.\n"
#endif
    ;

// Prints the problem, if there is one, then the usage text, and returns exit status 2 for main to
// pass on.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "farmgen: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Text that parses as a number must be an index below kNumSensorTypes and is never tried as a
// name; any other text is matched against each type's name with SameText.
bool ParseType(const std::string& text, unsigned& type) {
    long long n;
    if (ParseInt(text, n)) {
        if (n < 0 || n >= static_cast<long long>(Wendal1::kNumSensorTypes)) return false;
        type = static_cast<unsigned>(n);
        return true;
    }
    for (unsigned t = 0; t < Wendal1::kNumSensorTypes; ++t)
        if (SameText(text, Wendal1::SensorType(t).name)) {
            type = t;
            return true;
        }
    return false;
}

// Clears what an earlier run wrote, so that no stale log file stays behind.
bool PrepareFolder(const std::string& folder, bool replace, std::string& error) {
    std::error_code ec;
    // A missing or empty path needs nothing cleared.
    if (!fs::exists(folder, ec) || fs::is_empty(folder, ec)) return true;
    if (!fs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    // Without --replace, a folder that is not empty is refused.
    if (!replace) {
        error = folder + " is not empty (use --replace to write over a generated site)";
        return false;
    }
    std::string dir = WithSlash(folder);
    // Only files matching these masks are removed, so other files in the folder remain; a removal
    // that fails is not reported.
    for (const char* mask : {"*.qkd", "*.log", "qklogd.dat", "csvdata/*.csv", "batches/*.bch", "mdldata/*.mdl"})
        for (const std::string& name : FindFiles(dir, mask)) fs::remove(dir + name, ec);
    return true;
}

// The day before today, by the local calendar.
TDateTime Yesterday() {
    // EncodeDate gives today's local date as a whole TDateTime, which counts in days, so
    // subtracting one gives yesterday.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TDateTime today = 0;
    EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, today);
    return today - 1;
}

uintmax_t FolderBytes(const std::string& folder) {
    uintmax_t total = 0;
    std::error_code ec;
    // Walks every subfolder; errors are held in ec and are not thrown.
    for (auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) total += e.file_size(ec);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is checked first, so it works without a folder argument.
    if (argc >= 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return Usage("");
    const std::string what = argv[1], folder = argv[2];
#ifdef FARMGEN_SERVER
    // The server command reads its own options from FOLDER onwards and reports problems through
    // Usage.
    if (what == "server") return ServerCommand(argc - 2, argv + 2, [](const std::string& p) { return Usage(p); });
#endif
    if (what != "demo" && what != "site") return Usage("unknown command " + what);

    TGenericParams p;
    TFileLayout layout;
    bool replace = false;
    int days = what == "demo" ? kDemoDays : 60;
    uint64_t seed = 1;
    TDateTime start = 0, end = 0;
    bool startGiven = false, endGiven = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // next() takes the following argument, or gives an empty string when none is left, which
        // each option then rejects.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        // Reads the next argument and accepts it only if it parses and lies between low and high,
        // both included.
        auto number = [&](long long low, long long high, long long& out) {
            std::string v = next();
            return ParseInt(v, out) && out >= low && out <= high;
        };
        long long n;
        if (a == "--replace") {
            replace = true;
        } else if (a == "--download-names") {
            layout.downloadNames = true;
        } else if (a == "--csv") {
            p.csv = true;
        } else if (a == "--days") {
            if (!number(1, 3660, n)) return Usage("--days needs 1 to 3660");
            days = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!number(0, INT64_MAX, n)) return Usage("--seed needs a number");
            seed = static_cast<uint64_t>(n);
        } else if (a == "--start") {
            if (!ParseIsoDate(next(), start)) return Usage("--start needs a date yyyy-mm-dd");
            startGiven = true;
        } else if (a == "--end") {
            if (!ParseIsoDate(next(), end)) return Usage("--end needs a date yyyy-mm-dd");
            endGiven = true;
        } else if (what == "site" && a == "--procid") {
            p.procId = next();
            // A name containing a slash or backslash is refused, since the ProcID also names the
            // site file.
            if (p.procId.empty() || p.procId.find_first_of("/\\") != std::string::npos)
                return Usage("--procid needs a plain name");
        } else if (what == "site" && a == "--units") {
            if (!number(1, 30, n)) return Usage("--units needs 1 to 30");
            p.units = static_cast<int>(n);
        } else if (what == "site" && a == "--airspaces") {
            if (!number(0, 15, n)) return Usage("--airspaces needs 0 to 15");
            p.airspaces = static_cast<int>(n);
        } else if (what == "site" && a == "--rooms") {
            if (!number(0, 15, n)) return Usage("--rooms needs 0 to 15");
            p.rooms = static_cast<int>(n);
        } else if (what == "site" && a == "--sensors") {
            if (!number(0, 8, n)) return Usage("--sensors needs 0 to 8");
            p.sensors = static_cast<int>(n);
        } else if (what == "site" && a == "--not-logged") {
            if (!number(0, 8, n)) return Usage("--not-logged needs 0 to 8");
            p.notLogged = static_cast<int>(n);
        } else if (what == "site" && a == "--types") {
            // --types replaces the default list instead of adding to it; each comma-separated item
            // is a name or an index.
            p.sensorTypes.clear();
            for (const std::string& t : SplitCommaText(next())) {
                unsigned type;
                if (!ParseType(t, type)) return Usage("unknown sensor type " + t);
                p.sensorTypes.push_back(type);
            }
        } else if (what == "site" && a == "--outputs") {
            if (!number(0, 8, n)) return Usage("--outputs needs 0 to 8");
            p.outputs = static_cast<int>(n);
        } else if (what == "site" && a == "--onoff") {
            if (!number(0, 8, n)) return Usage("--onoff needs 0 to 8");
            p.onOff = static_cast<int>(n);
        } else if (what == "site" && a == "--messages") {
            if (!number(0, 127, n)) return Usage("--messages needs 0 to 127");
            p.messages = static_cast<int>(n);
        } else if (what == "site" && a == "--interval") {
            if (!number(1, 65535, n)) return Usage("--interval needs 1 to 65535 seconds");
            p.interval = static_cast<uint16_t>(n);
        } else if (what == "site" && a == "--span") {
            if (!number(1, 24 * 366, n)) return Usage("--span needs a number of hours");
            layout.spanHours = static_cast<double>(n);
        } else if (what == "site" && a == "--overlap") {
            if (!number(0, 24 * 366, n)) return Usage("--overlap needs a number of hours");
            layout.overlapHours = static_cast<double>(n);
        } else if (what == "site" && a == "--ext") {
            layout.ext = LowerCase(next());
            if (layout.ext != "qkd" && layout.ext != "log") return Usage("--ext needs qkd or log");
        } else {
            return Usage("unknown option " + a);
        }
    }

    // With --end the span finishes on that day: --end 2025-03-10 --days 10 starts on 2025-03-01.
    // Without either option, the demo farm ends yesterday and a site starts on 2025-02-01.
    if (startGiven && endGiven) return Usage("give --start or --end, not both");
    if (endGiven)
        start = end - (days - 1);
    else if (!startGiven && what == "demo")
        start = Yesterday() - (days - 1);
    else if (!startGiven)
        EncodeDate(2025, 2, 1, start);

    std::string error;
    // The folder is cleared before the farm is built; failure here exits with 1, unlike a usage
    // problem, which exits with 2.
    if (!PrepareFolder(folder, replace, error)) {
        std::fprintf(stderr, "farmgen: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<TFarm> farm;
    TDemoRecord record;
    if (what == "demo") {
        farm = BuildDemoFarm(start, days, seed, &record);
        AddDemoReportColumns(*farm);
        AddDemoCharts(*farm);
        const bool downloadNames = layout.downloadNames;
        // The demo farm's layout comes from DemoLayout, keeping only --download-names from the
        // command line.
        layout = DemoLayout(seed);
        layout.downloadNames = downloadNames;
    } else {
        p.start = start;
        p.days = days;
        p.seed = seed;
        layout.seed = seed;
        // Catches combinations the single option ranges let through, such as more rooms than
        // airspaces, sensors plus unlogged sensors above 8, or messages with no airspaces.
        std::string problem = CheckParams(p);
        if (!problem.empty()) return Usage(problem);
        farm = BuildGenericFarm(p);
    }
    // WriteFarm gives the number of log files written, or a negative value with error set; the
    // demo farm also has its report written.
    int files = WriteFarm(*farm, folder, layout, &error);
    if (files < 0 || (what == "demo" && !WriteDemoReport(record, folder, &error))) {
        std::fprintf(stderr, "farmgen: %s\n", error.c_str());
        return 1;
    }
    // The download delivers every name in lower case: so does the farm
    // named as downloaded, or its batch files would come twice.
    if (layout.downloadNames)
        for (const std::string& name : FindFiles(WithSlash(folder) + "batches/", "*.bch"))
            if (name != LowerCase(name)) fs::rename(WithSlash(folder) + "batches/" + name, WithSlash(folder) + "batches/" + LowerCase(name));
    // The size covers every regular file under the folder, including any files that --replace left
    // in place.
    std::printf("%s: %u units, %zu airspaces, %d devices (%zu logged), %d log files, %.1f MB in %s\n",
                farm->procId.c_str(), farm->site->Units().Count() - static_cast<unsigned>(farm->airspaces.size()),
                farm->airspaces.size(), farm->site->NumSeries(), farm->channels.size(), files,
                static_cast<double>(FolderBytes(folder)) / 1e6, folder.c_str());
    return 0;
}
