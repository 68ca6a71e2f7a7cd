/*
 * Keeps a folder's cache of log-file descriptors as comma text. LoadLogCache appends the cached
 * descriptors to a list, and TakeCached removes and returns the one whose name and last-write
 * stamp match. SaveLogCache writes a list back, but only when its text differs from what the file
 * holds. The stamps compared are the 32-bit values FileTimeStamp gives, which are written and read
 * back as decimal integers.
 */
#include "logcache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "linereader.h"
#include "util/commatext.h"
#include "util/files.h"
#include "util/textutil.h"

namespace rillog {

namespace {

constexpr char kStampKey[] = "TimeStamp";

const char* StampName(bool secondStamp) { return secondStamp ? "second" : "first"; }

}  // namespace

void LoadLogCache(const std::string& path, bool secondStamp, TLogDescrList& cache) {
    LineReader reader;
    if (!reader.Open(path)) return;
    CommaSplitter fields;
    std::string_view line;
    // Spans of the other stamp would put every row at the wrong time.
    if (!reader.ReadLine(line)) return;
    fields.Split(line);
    if (fields.size() != 2 || fields[0] != kStampKey || fields[1] != StampName(secondStamp)) return;
    while (reader.ReadLine(line)) {
        fields.Split(line);
        if (fields.size() != 4) continue;
        auto d = std::make_unique<TLogDescr>();
        long long stamp;
        // Descriptors appended before a bad line stay in cache. The stamp is range-checked before
        // it is narrowed, so a value outside int32 also ends the loading instead of wrapping.
        if (!ParseNumber(fields[1], d->start) || !ParseNumber(fields[2], d->end) || !ParseInt(fields[3], stamp) ||
            stamp < INT32_MIN || stamp > INT32_MAX)
            return;
        d->name = std::string(fields[0]);
        d->fileTime = static_cast<int32_t>(stamp);
        cache.push_back(std::move(d));
    }
}

bool SaveLogCache(const std::string& path, bool secondStamp, const TLogDescrList& files) {
    std::string text = std::string(kStampKey) + "," + StampName(secondStamp) + "\n";
    for (const auto& d : files) {
        text += JoinCommaText({d->name, FormatGeneral(d->start), FormatGeneral(d->end), std::to_string(d->fileTime)});
        text += '\n';
    }
    // Mostly nothing changed since the last open: leave the file alone, so
    // that a reader of an unchanged folder writes nothing.
    std::string old;
    if (ReadFileBytes(path, old) && old == text) return true;

    // Written beside and renamed over the old file: a reader never sees half
    // a cache.
    std::string temp = path + ".tmp";
    int fd = CreateRegularFile(temp);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        std::remove(temp.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, so the stream and its descriptor are released. Either
    // failure removes the temporary file and keeps the old cache.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

std::unique_ptr<TLogDescr> TakeCached(TLogDescrList& cache, const std::string& name, int32_t fileTime) {
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i]->fileTime != fileTime || !SameText(cache[i]->name, name)) continue;
        std::unique_ptr<TLogDescr> d = std::move(cache[i]);
        // The last descriptor moves into the gap, so removal takes constant time but the list's
        // order is not kept. With duplicate entries, only the first match is taken.
        cache[i] = std::move(cache.back());
        cache.pop_back();
        return d;
    }
    return nullptr;
}

bool FileTimeStamp(const std::string& path, int32_t& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Going through uint32_t keeps the low 32 bits of the modification time. A time of 2^31
    // seconds reads as INT32_MIN.
    stamp = static_cast<int32_t>(static_cast<uint32_t>(st.st_mtime));
    return true;
}

}  // namespace rillog
