/*
 * Lays a generated farm out on disk as a site folder: WriteFarm creates the folder, then writes
 * site.ini, the binary site file, the log files and the monthly CSV files in that order, stopping
 * at the first failure. SetUpChannels must run before raw is filled, since it picks the logged
 * devices that fix the column order of raw and sizes it. ChannelOf counts devices in that same
 * order. WriteLogFiles cuts the one sample grid into overlapping, optionally jittered downloads,
 * with Mix turning the layout seed and file index into repeatable per-file values.
 */
#include "farm.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "logwriter.h"
#include "util/commatext.h"
#include "util/textutil.h"

namespace rillog::farmgen {

namespace {

// Fed the layout seed and the file index, it gives each log file its own jitter, seed and start
// bit, so the same seed writes the same files.
uint64_t Mix(uint64_t x) {  // splitmix64 finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Gives the plain file-name stamp; with time only when the span is not whole days, so that several
// files of one day get distinct names.
std::string Compact(TDateTime t, bool withTime) {
    DateParts p = DecodeDateTime(t);
    char buf[32];
    if (withTime)
        std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d", p.year, p.month, p.day, p.hour, p.minute);
    else
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

// yyyy-mm-dd-hhmm, to the nearest minute.
std::string DownloadStamp(TDateTime t) {
    // Half a minute is added before decoding so that 12:34:45 is written as 12:35, not 12:34.
    DateParts p = DecodeDateTime(t + 30.0 / kSecsPerDay);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d%02d", p.year, p.month, p.day, p.hour, p.minute);
    return buf;
}

}  // namespace

bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose is checked too, since buffered bytes may only fail on flushing; the file is closed
    // even after a short write.
    return std::fclose(f) == 0 && ok;
}

uint32_t StampOf(TDateTime t) { return static_cast<uint32_t>(DateTimeToUnix(t)); }

void TFarm::SetUpChannels(TDateTime startTime, uint16_t logInterval, size_t sampleCount) {
    start = startTime;
    interval = logInterval;
    samples = sampleCount;
    // Clearing first lets the call be repeated; raw is then refilled with zeros for samples rows
    // of the new channel count.
    channels.clear();
    for (int32_t i = 0; i < site->NumSeries(); ++i)
        if (site->Device(i).Logged() == 1) channels.push_back(site->Device(i).Ldi());
    raw.assign(samples * channels.size(), 0);
}

int TFarm::ChannelOf(const std::string& deviceName) const {
    // Only logged devices advance c, so the index matches the device's place in channels; a device
    // that exists but is not logged gives -1, like an unknown name.
    for (int32_t i = 0, c = 0; i < site->NumSeries(); ++i) {
        const Wendal1::TDev& dev = site->Device(i);
        if (dev.Logged() != 1) continue;
        if (dev.Name() == deviceName) return c;
        ++c;
    }
    return -1;
}

bool WriteSiteFile(Wendal1::TSite& site, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = site.Write(f);
    return std::fclose(f) == 0 && ok;
}

int WriteLogFiles(const TFarm& farm, const std::string& folder, const TFileLayout& layout) {
    if (farm.samples == 0) return 0;
    // Samples per span, at least 1: 24 hours at a 60 s interval give 1440, and 2 hours of overlap
    // give 120.
    const size_t perFile = std::max<size_t>(1, static_cast<size_t>(std::lround(layout.spanHours * 3600 / farm.interval)));
    const size_t overlap = static_cast<size_t>(std::lround(layout.overlapHours * 3600 / farm.interval));
    const bool wholeDays = std::fmod(layout.spanHours, 24.0) == 0;
    const uint32_t stamp0 = StampOf(farm.start);
    const size_t C = farm.channels.size();
    int written = 0;
    for (size_t k = 0;; ++k) {
        size_t boundary = (k + 1) * perFile;
        uint64_t h = Mix(layout.seed * 1000003 + k);
        size_t jitter = layout.jitterMinutes > 0
                            ? static_cast<size_t>(h % static_cast<uint64_t>(layout.jitterMinutes + 1)) * 60 / farm.interval
                            : 0;
        // File k ends at the next span boundary plus any jitter, clamped to the last sample; with
        // 1440 per file, file 1 runs from sample 1320 to 2880, reaching 120 samples back and
        // sharing its last row with the next span, while file 0 starts at 0.
        size_t last = std::min(boundary + jitter, farm.samples - 1);
        size_t first = boundary > perFile + overlap ? boundary - perFile - overlap : 0;
        // Ends the loop once a boundary lies past the data; a single sample still gives one file
        // of one row, as first and last are then both 0.
        if (first >= last && farm.samples > 1) break;

        TLogSpec spec;
        spec.channels = farm.channels;
        spec.values = farm.raw.data() + first * C;
        spec.rows = last - first + 1;
        spec.interval = farm.interval;
        // The stamp is that of the file's last row; stamp2 runs secondStampSkew seconds after it.
        spec.stamp = stamp0 + static_cast<uint32_t>(last * farm.interval);
        spec.stamp2 = spec.stamp + layout.secondStampSkew;
        spec.startBit = static_cast<uint32_t>(Mix(h));
        spec.seed = h;
        // The plain name uses the start of span k without jitter, so with daily spans file k is
        // named after day k.
        TDateTime named = farm.start + static_cast<double>(k * perFile * farm.interval) / kSecsPerDay;
        std::string name = farm.procId + "-" +
                           (layout.downloadNames ? DownloadStamp(farm.start + static_cast<double>(last * farm.interval) / kSecsPerDay)
                                                 : Compact(named, !wholeDays)) +
                           "." + layout.ext;
        // A failed write returns -1 at once; files already written stay in the folder.
        if (!WriteLogFile(folder + name, spec)) return -1;
        ++written;
        if (last >= farm.samples - 1) break;
    }
    return written;
}

bool WriteSiteIni(const TFarm& farm, const std::string& folder) {
    std::string ini = "[Site]\nProcID=" + farm.procId + "\nSiteID=" + farm.siteId + "\nBatchType=Flock\n";
    for (const std::string& line : farm.siteKeys) ini += line + "\n";
    // DS1 is the log files with the site file; each CSV folder then gets one source, numbered from
    // 2, and folders SameText treats as equal share one entry.
    ini += "\n[DataSources]\nDS1=" + JoinCommaText({"", "*.qkd", farm.procId + ".ste", "ste"}) + "\n";
    int n = 2;
    std::vector<std::string> seen;
    for (const TCsvTable& t : farm.csv) {
        bool known = false;
        for (const std::string& s : seen) known = known || SameText(s, t.folder);
        if (known) continue;
        seen.push_back(t.folder);
        ini += "DS" + std::to_string(n++) + "=" + JoinCommaText({t.folder, "*.csv", "", "csv"}) + "\n";
    }
    if (!farm.airspaces.empty()) {
        ini += "\n[Airspaces]\n";
        for (size_t i = 0; i < farm.airspaces.size(); ++i)
            ini += "A" + std::to_string(i + 1) + "=" + farm.airspaces[i] + "\n";
    }
    if (!farm.moreIni.empty()) ini += "\n" + farm.moreIni;
    return WriteText(folder + "site.ini", ini);
}

bool WriteCsvTables(const TFarm& farm, const std::string& folder) {
    for (const TCsvTable& t : farm.csv) {
        std::string dir = folder + t.folder + "/";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return false;
        // Rows are grouped into one text per month; the map keeps the months in order and each
        // text gets the header with its first row.
        std::map<std::string, std::string> files;  // by month
        for (size_t r = 0; r < t.times.size(); ++r) {
            DateParts p = DecodeDateTime(t.times[r]);
            char month[16];
            std::snprintf(month, sizeof month, "%04d-%02d", p.year, p.month);
            std::string& text = files[month];
            if (text.empty()) text = JoinCommaText([&] {
                std::vector<std::string> header{"Date", "Time"};
                header.insert(header.end(), t.names.begin(), t.names.end());
                return header;
            }()) + "\n";
            char when[32];
            std::snprintf(when, sizeof when, "%04d-%02d-%02d,%02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
            text += when;
            for (double v : t.values[r]) {
                text += ',';
                if (!std::isnan(v)) text += FormatGeneral(v);
            }
            text += '\n';
        }
        // Files are written only after all rows are sorted into months, so a row out of time order
        // still lands in its month's file.
        for (const auto& [month, text] : files)
            if (!WriteText(dir + t.prefix + month + ".csv", text)) return false;
    }
    return true;
}

int WriteFarm(const TFarm& farm, const std::string& folder, const TFileLayout& layout, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return -1;
    };
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir + ": " + ec.message());
    if (!WriteSiteIni(farm, dir)) return fail("cannot write " + dir + "site.ini");
    if (!WriteSiteFile(*farm.site, dir + farm.procId + ".ste")) return fail("cannot write the site file");
    // The log-file count is the result, but a CSV failure after the logs still returns -1.
    int files = WriteLogFiles(farm, dir, layout);
    if (files < 0) return fail("cannot write the log files");
    if (!WriteCsvTables(farm, dir)) return fail("cannot write the CSV files");
    return files;
}

}  // namespace rillog::farmgen
