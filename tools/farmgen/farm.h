// A generated farm: the controller site, the raw samples of its logged
// devices on one time grid, and the CSV tables kept beside them.  The
// writers lay it out as a real site folder: site.ini, the site file, the
// log files of the daily downloads and the CSV folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sitefile.h"
#include "util/datetime.h"

namespace rillog::farmgen {

inline constexpr double kTwoPi = 6.283185307179586;

// Writes text to path whole; false when it could not.
bool WriteText(const std::string& path, const std::string& text);

struct TCsvTable {
    std::string folder;  // inside the site folder
    std::string prefix;  // file names are prefix + "yyyy-mm.csv", one per month
    std::vector<std::string> names;
    // Rows in time order; a NaN value is written as an empty field.
    std::vector<TDateTime> times;
    std::vector<std::vector<double>> values;
};

struct TFarm {
    std::string procId;  // the site file is procId + ".ste"
    std::string siteId;
    std::vector<std::string> airspaces;  // site.ini [Airspaces] definitions
    std::unique_ptr<Wendal1::TSite> site = std::make_unique<Wendal1::TSite>();

    TDateTime start = 0;  // time of sample 0
    uint16_t interval = 60;
    size_t samples = 0;
    // The logged devices, in device order, and their raw values:
    // samples x channels, row by row.
    std::vector<TLDI> channels;
    std::vector<int16_t> raw;

    std::vector<TCsvTable> csv;

    // Further keys of site.ini [Site] ("Key=value" lines) and further
    // sections (INI text), such as a report set-up.
    std::vector<std::string> siteKeys;
    std::string moreIni;

    int16_t& Raw(size_t row, size_t channel) { return raw[row * channels.size() + channel]; }
    // Takes the logged devices of the site as the channels and sizes the
    // samples (all 0).
    void SetUpChannels(TDateTime startTime, uint16_t logInterval, size_t sampleCount);
    int ChannelOf(const std::string& deviceName) const;
};

struct TFileLayout {
    double spanHours = 24;    // one download per span
    double overlapHours = 2;  // each file reaches this far back into the one before
    std::string ext = "qkd";
    // File names: procId-yyyymmdd (the span's start) or, with downloadNames,
    // the download's stamp procId-yyyy-mm-dd-hhmm (the file's last record),
    // as the download servers hold them.
    bool downloadNames = false;
    // Minutes after the span boundary at which the download ends, drawn
    // from 0 to this for each file.
    int jitterMinutes = 0;
    uint16_t secondStampSkew = 0;  // the second stamp runs this many seconds ahead
    uint64_t seed = 1;
};

// site.ini, the site file, the log files and the CSV files into folder
// (created when missing).  Returns the number of log files, -1 on failure.
int WriteFarm(const TFarm& farm, const std::string& folder, const TFileLayout& layout, std::string* error = nullptr);

bool WriteSiteFile(Wendal1::TSite& site, const std::string& path);
int WriteLogFiles(const TFarm& farm, const std::string& folder, const TFileLayout& layout);
bool WriteSiteIni(const TFarm& farm, const std::string& folder);
bool WriteCsvTables(const TFarm& farm, const std::string& folder);

// Seconds since 1970 of a TDateTime, for log-file stamps.
uint32_t StampOf(TDateTime t);

}  // namespace rillog::farmgen
