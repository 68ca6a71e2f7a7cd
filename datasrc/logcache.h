// Descriptors of a folder's log files and the cache file "qklogd.dat" that
// keeps their time spans between openings, so that the headers of unchanged
// files need not be read again.  One line per usable file, comma text of
// name, start, end (day numbers) and the file's last-write stamp.  A first
// line "TimeStamp,first" or "TimeStamp,second" says which of a log file's
// two time stamps the spans come from; it has two fields, so a reader that
// knows only the four-field lines passes over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/datetime.h"

namespace rillog {

struct TLogDescr {
    std::string name;  // without folder
    TDateTime start = 0.0;  // first sample
    TDateTime end = 0.0;    // last sample
    // The first sample's values, one per file channel; computed by a full
    // decode the first time the file is read and kept while the source is open.
    std::vector<int16_t> initial;
    bool hasInitial = false;
    int32_t fileTime = 0;
    uint8_t valid = 1;  // 0 once decoding proved the file damaged
};

using TLogDescrList = std::vector<std::unique_ptr<TLogDescr>>;

inline constexpr const char* kLogCacheName = "qklogd.dat";

// Appends the cache's descriptors when its spans come from the same time
// stamp (the second one when secondStamp is set); a cache without that line
// or of the other stamp gives nothing.  Lines without exactly four fields
// are ignored; a field that does not read as a number ends the loading.
void LoadLogCache(const std::string& path, bool secondStamp, TLogDescrList& cache);
// Writes the stamp line and the descriptors' lines; false when the file
// could not be written.
bool SaveLogCache(const std::string& path, bool secondStamp, const TLogDescrList& files);
// Takes the descriptor of that name (ignoring case) and stamp out of cache;
// null when there is none.
std::unique_ptr<TLogDescr> TakeCached(TLogDescrList& cache, const std::string& name, int32_t fileTime);
// The last-write stamp of a file: its modification time in seconds since
// 1970, kept in 32 bits.  False when the file cannot be looked at or is no
// regular file.
bool FileTimeStamp(const std::string& path, int32_t& stamp);

}  // namespace rillog
