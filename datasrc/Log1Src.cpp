/*
 * Implements the log-file data source. Open reads the site file into one TCDev per series, then
 * indexes every log file matching the mask by start and end time (taking a descriptor from the
 * folder cache when TakeCached yields one for the name and file time, else reading the file) and
 * sorts the files by end. InitExpansion resets the cursor. Each NextRow then walks the files in
 * that order: it reads a header, decodes the file once from its first sample in Prepare, and
 * advances records until a sample lies within half an interval of the row. A prefetcher may read
 * and decode coming files ahead, and Cleanup reuses the header and Prepare steps to delete files.
 */
#include "Log1Src.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "util/files.h"
#include "util/textutil.h"

namespace rillog {

namespace {

// Half the longest sampling interval a log file can have.
constexpr int64_t kMaxHalfInterval = 65535 / 2;

// Deleter for the unique_ptr that holds the site file, so the stream is closed on every way out of
// Open, the throws included.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Whether a file with the channels later logs every channel of earlier.
bool LogsEveryChannel(const std::vector<TLDI>& later, const std::vector<TLDI>& earlier) {
    // A linear search for each earlier channel, so the cost is the product of the two list sizes;
    // an empty earlier list gives true.
    for (const TLDI& c : earlier)
        if (std::find(later.begin(), later.end(), c) == later.end()) return false;
    return true;
}

}  // namespace

// With a parent, the base constructor shares the parent's registry and expansion state instead of
// creating its own.
TLog1Src::TLog1Src(TVDs* parent) : TVDs(parent) {}

// The qualified call runs this class's Close (prefetcher first) while the derived members still
// exist; the base destructor's own Close reaches only TVDs::Close.
TLog1Src::~TLog1Src() { TLog1Src::Close(); }

// Returns the series count, or 0 on any failure. Every failure path ends in Close, which zeroes
// count_ through ResetSpanAndMap, while failure_ keeps the reason.
int32_t TLog1Src::Open(const std::string& folder, const std::string& mask, const std::string& site) {
    // Starting from Close means a second Open never mixes files or series with the first.
    Close();
    failure_.clear();
    folder_ = folder;
    try {
        std::string sitePath = FindFileIgnoringCase(folder, site);
        std::unique_ptr<FILE, FileCloser> f;
        // A blank site name opens no stream, which leads to the "no site file named" message
        // below.
        if (!Trim(site).empty()) f.reset(OpenRegularFileStream(sitePath));
        if (!f) {
            // The three messages tell apart no name, a path that exists but is not a regular file,
            // and a path that does not exist.
            failure_ = Trim(site).empty()     ? "no site file named"
                       : PathExists(sitePath) ? "site file " + sitePath + " is not a regular file"
                                              : "site file " + sitePath + " not found";
            throw std::runtime_error("Log1Src: Couldn't load site");
        }
        site_ = std::make_unique<Wendal1::TSite>();
        site_->Read(f.get());  // a damaged file still gives what was read
        f.reset();
        if (site_->NumSeries() == 0) {
            failure_ = "site file " + sitePath + " " +
                       (site_->ReadProblem().empty() ? "lists no devices" : site_->ReadProblem());
            throw std::runtime_error(failure_);
        }

        count_ = site_->NumSeries();
        // A series the site cannot resolve gets an empty LDI, no converter and missing 0. NextRow
        // then computes missing for it and leaves its slot open.
        channels_.assign(static_cast<size_t>(count_), TCDev{});
        for (int32_t i = 0; i < count_; ++i) {
            TCDev& c = channels_[i];
            c.name = site_->SeriesName(i);
            c.id = site_->SeriesID(i);
            if (!site_->FindSeries(c.name, c.ldi, c.converter, c.exponent, c.missing)) {
                c.ldi = TLDI{};
                c.converter = nullptr;
                c.missing = 0;
            }
            // Held as 10^|exponent|, so it is at least 1, and NextRow divides by it for negative
            // exponents. For example, exponent -1 and raw 215 give 21.5; exponent 2 and raw 3 give
            // 300.
            c.scale = std::pow(10.0, std::abs(static_cast<int>(c.exponent)));
        }

        files_.clear();
        // The cache is loaded before the scan so AddFiles can take descriptors from it; what is
        // left afterwards is dropped with cache_.clear().
        LoadLogCache(folder_ + kLogCacheName, Options() & 1, cache_);
        TScan scan;
        AddFiles(mask, scan);
        std::string masks = mask;
        // With option bit 4, a mask of exactly *.log (any case) also takes *.qkd, and *.qkd also
        // takes *.log; any other mask is scanned alone.
        if (Options() & 4) {
            std::string lower = LowerCase(mask);
            if (lower == "*.log") {
                AddFiles("*.qkd", scan);
                masks += " or *.qkd";
            } else if (lower == "*.qkd") {
                AddFiles("*.log", scan);
                masks += " or *.log";
            }
        }
        cache_.clear();

        if (files_.empty()) {
            // A span of -1.0 reads as unknown in GetStartEnd. Such a source is closed further down
            // anyway, because it has no files.
            SetSpan(-1.0, -1.0);
            failure_ = scan.matched == 0 ? "no log file matches " + folder_ + masks
                                         : "no usable log file: " + std::to_string(scan.matched) + " match " + folder_ +
                                               masks + "; the first, " + scan.firstName + ", " + scan.firstProblem;
        } else {
            // Sorted by end so that NextRow meets files in the order they stop logging. The span
            // starts at the start of the earliest-ending file, which is not necessarily the
            // earliest start. stable_sort keeps scan order for equal ends.
            std::stable_sort(files_.begin(), files_.end(),
                             [](const auto& a, const auto& b) { return a->end < b->end; });
            SetSpan(files_.front()->start, files_.back()->end);
        }
        SaveLogCache(folder_ + kLogCacheName, Options() & 1, files_);  // a cache that cannot be written costs only time
        fileIndex_ = 0;
    } catch (const std::exception& e) {
        // The more specific message set before a throw wins over the exception text.
        if (failure_.empty()) failure_ = e.what();
        Close();
    }
    if (files_.empty()) Close();
    return count_;
}

void TLog1Src::AddFiles(const std::string& mask, TScan& scan) {
    // Option bit 1 chooses which stamp variant defines the file's first and last time; SetFileSpan
    // must use the same bit.
    const bool second = Options() & 1;
    // Only the first refused file is recorded, so Open's message names one example plus the total
    // matched.
    auto refuse = [&scan](const std::string& name, std::string problem) {
        if (scan.firstName.empty()) {
            scan.firstName = name;
            scan.firstProblem = std::move(problem);
        }
    };
    for (const std::string& name : FindFiles(folder_, mask)) {
        ++scan.matched;
        std::string path = folder_ + name;
        int32_t stamp;
        // A name with no time stamp (not a regular file) is refused before any read.
        if (!FileTimeStamp(path, stamp)) {
            refuse(name, "is not a regular file");
            continue;
        }
        std::unique_ptr<TLogDescr> d = TakeCached(cache_, name, stamp);
        if (!d) {
            // A cache miss costs a full read of the file to learn its first and last stamps; log_
            // serves as scratch and is cleared after the loop.
            if (!log_.ReadFile(path)) {
                refuse(name, log_.Problem());
                continue;
            }
            d = std::make_unique<TLogDescr>();
            d->name = name;
            d->fileTime = stamp;
            d->start = Wendal1::StampToDateTime(log_.FirstStamp(second));
            d->end = Wendal1::StampToDateTime(log_.Stamp(second));
        }
        files_.push_back(std::move(d));
    }
    log_.Clear();
}

void TLog1Src::Close() {
    // Stopped before files_ is cleared, because queued requests hold pointers to those
    // descriptors.
    prefetch_.Stop();
    files_.clear();
    cache_.clear();
    current_ = nullptr;
    sample_.clear();
    ForgetKept();
    log_.Clear();
    site_.reset();
    channels_.clear();
    records_ = decoded_ = fileChannels_ = 0;
    TVDs::Close();
}

// Counts this source's files plus those of any child sources.
int32_t TLog1Src::NumDataFiles() const { return static_cast<int32_t>(files_.size()) + TVDs::NumDataFiles(); }

bool TLog1Src::ReadHeader(const TLogDescr& d) {
    // On failure, the span of the previously open file stays set; NextRow's usable check then
    // compares against the older values.
    if (!log_.ReadFile(folder_ + d.name)) return false;
    SetFileSpan();
    return true;
}

bool TLog1Src::TakeHeader(TPreparedLog& ready) {
    log_ = std::move(ready.log);
    // The worker's reader is moved in even when it failed to load, so log_ is replaced either way.
    if (!log_.IsLoaded()) return false;
    SetFileSpan();
    return true;
}

void TLog1Src::SetFileSpan() {
    const bool second = Options() & 1;
    // The file's first record sets the offset grid: each later record lies logInterval_ further
    // on.
    fileStart_ = DTToOffset(Wendal1::StampToDateTime(log_.FirstStamp(second)));
    sampleOffset_ = fileStart_;
    logInterval_ = log_.Interval();
    // Integer half, so an interval of 61 gives 30.
    halfInterval_ = logInterval_ / 2;
    records_ = log_.Records();
    decoded_ = 0;
    // For example, a start offset of 0, interval 60 and 1440 records give an end of 86400.
    fileEnd_ = fileStart_ + static_cast<int64_t>(logInterval_) * records_;
    fileChannels_ = log_.Channels();
}

std::vector<int32_t> TLog1Src::RecordsForRows() const {
    // Without expansion data, no records are foreseen, and Prepare decodes without keeping
    // samples.
    if (!exp_) return {};
    return rillog::RecordsForRows(exp_->offset, exp_->interval, fileStart_, logInterval_, records_);
}

void TLog1Src::QueueAhead(int64_t T) {
    const size_t ahead = prefetch_.Ahead();
    size_t queued = 0;
    // Counts up to Ahead() files from fileIndex_ on, and only files NextRow will not skip count
    // toward that limit. Files already queued count but are not queued again.
    for (size_t i = fileIndex_; i < files_.size() && queued < ahead; ++i) {
        const TLogDescr& d = *files_[i];
        if (T - DTToOffset(d.end) > kMaxHalfInterval) continue;  // will be passed over unread
        ++queued;
        if (prefetch_.Has(&d)) continue;
        TPrepareRequest request;
        request.path = folder_ + d.name;
        request.secondStamp = Options() & 1;
        // The width of a first sample already computed, or -1 when the file has none yet.
        request.knownChannels = d.hasInitial ? static_cast<int64_t>(d.initial.size()) : -1;
        request.gridStart = exp_->start;
        request.gridInterval = exp_->interval;
        request.gridFrom = T;
        prefetch_.Queue(&d, std::move(request));
    }
}

bool TLog1Src::Prepare(TLogDescr& d, bool forRows, TPreparedLog* ready) {
    const size_t n = static_cast<size_t>(log_.Channels());
    sample_.assign(n, 0);
    ForgetKept();
    // When d already holds a first sample of the file's current width, only the rewind and slot
    // mapping below run. A changed channel count forces a new decode.
    if (!d.hasInitial || d.initial.size() != n) {
        // The first sample is the last one less every change, so the whole
        // file is decoded once here (or was by a worker); the samples the
        // rows will want are kept on the way.
        bool ok;
        // A worker's decoded result is taken as is: its validity, first sample and kept rows
        // replace anything local.
        if (ready && ready->decoded) {
            ok = ready->valid;
            if (ok) {
                d.initial = std::move(ready->initial);
                keptRecords_ = std::move(ready->keptRecords);
                keptChanges_ = std::move(ready->keptChanges);
            }
        } else {
            std::vector<int32_t> wanted;
            if (forRows) wanted = RecordsForRows();
            ok = DecodeFromFirst(log_, wanted, d.initial, keptChanges_);
            keptRecords_ = std::move(wanted);
        }
        // An invalid file gets no slots, so NextRow writes nothing from it; the caller decides
        // whether to drop it.
        if (!ok) {
            d.valid = 0;
            ForgetKept();
            ClearSlots();
            return false;
        }
        d.hasInitial = true;
    }
    // Rewinding and restoring the first sample puts reader and sample_ at record 0 together, which
    // Advance's record counting relies on.
    log_.Rewind();
    sample_ = d.initial;
    // The file's channels by LDI (the first of equal ones), so that a site
    // of many devices finds its slots in linear time.
    const std::vector<TLDI>& list = log_.ChannelList();
    std::unordered_map<int32_t, int32_t> slotOf;
    slotOf.reserve(list.size());
    auto key = [](const TLDI& l) { return l.AsInt() | (static_cast<int32_t>(l.zero) << 8); };  // all four bytes
    // emplace keeps the first index for a repeated key, so a channel logged twice maps to its
    // first occurrence.
    for (size_t j = 0; j < list.size(); ++j) slotOf.emplace(key(list[j]), static_cast<int32_t>(j));
    for (TCDev& c : channels_) {
        auto it = slotOf.find(key(c.ldi));
        // A series the file does not log gets slot -1, and NextRow writes its missing value for
        // every row of this file.
        c.slot = it == slotOf.end() ? -1 : it->second;
    }
    return true;
}

bool TLog1Src::Advance(int32_t step) {
    // target counts records from the file's first, not from the current position.
    const int32_t target = decoded_ + step;
    while (keptNext_ < keptRecords_.size() && keptRecords_[keptNext_] < target) ++keptNext_;
    if (keptNext_ < keptRecords_.size() && keptRecords_[keptNext_] == target && current_) {
        const size_t n = sample_.size();
        const int16_t* changes = keptChanges_.data() + keptNext_ * n;
        for (size_t j = 0; j < n; ++j)
            sample_[j] = static_cast<int16_t>(static_cast<uint16_t>(current_->initial[j]) + static_cast<uint16_t>(changes[j]));
        return true;
    }
    // Kept rows exist but not for target, so the rows took a path that was not foreseen: fall back
    // to decoding target records from the first sample.
    if (!keptRecords_.empty()) {
        // The rows left the foreseen ones: decode from the first sample on.
        ForgetKept();
        if (!current_) return false;
        log_.Rewind();
        sample_ = current_->initial;
        return log_.DecodeRecords(sample_.data(), target);
    }
    // With nothing kept, decoding simply continues step records from where the reader stands.
    return log_.DecodeRecords(sample_.data(), step);
}

void TLog1Src::ClearSlots() {
    for (TCDev& c : channels_) c.slot = -1;
}

void TLog1Src::ForgetKept() {
    keptRecords_.clear();
    keptChanges_.clear();
    keptNext_ = 0;
}

void TLog1Src::RemoveFile(size_t index) {
    // Clearing current_ first keeps it from pointing at a freed descriptor.
    if (files_[index].get() == current_) current_ = nullptr;
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
}

// True only when the file was actually removed from disk.
bool TLog1Src::DeleteFile(const TLogDescr& d) { return std::remove((folder_ + d.name).c_str()) == 0; }

void TLog1Src::InitExpansion() {
    prefetch_.Stop();
    records_ = 0;
    decoded_ = 0;
    fileIndex_ = 0;
    // An offset of -1 with half interval 0 makes the first NextRow for any row at offset 0 or
    // later open a file: for T = 0, 0 - (-1) = 1 > 0.
    sampleOffset_ = -1;
    halfInterval_ = 0;
    current_ = nullptr;
    ClearSlots();
    ForgetKept();
    TVDs::InitExpansion();
}

void TLog1Src::NextRow() {
    const int64_t T = exp_->offset;
    // Loops while the sample lies more than half an interval before the row; a row before the
    // sample leaves the loop at once.
    while (T - sampleOffset_ > halfInterval_) {
        if (decoded_ < records_) {
            // Every record up to the first sample within half an interval
            // of the row, in one go.
            int32_t step = records_ - decoded_;
            if (logInterval_ > 0)
                step = static_cast<int32_t>(std::min<int64_t>(
                    step, (T - sampleOffset_ - halfInterval_ + logInterval_ - 1) / logInterval_));
            if (!Advance(step)) {
                // The file changed on disk since it was checked: use no more of it.
                if (current_) current_->valid = 0;
                // Marking all records decoded sends the next pass of the loop to the next file.
                decoded_ = records_;
                ClearSlots();
                continue;
            }
            decoded_ += step;
            sampleOffset_ += static_cast<int64_t>(logInterval_) * step;
        } else if (fileIndex_ >= files_.size()) {
            // With no files left, the sample may still be far from T, so the near check below
            // rejects it and the row gets missing values.
            break;
        } else {
            current_ = files_[fileIndex_].get();
            ++fileIndex_;
            records_ = 0;
            decoded_ = 0;
            // Files that end before the row are passed over unread.  Within
            // half an interval of the row the last sample may still be the
            // nearest one, so such a file's own interval decides.
            if (T - DTToOffset(current_->end) > kMaxHalfInterval) {
                // Any prefetched data for a skipped file is released.
                prefetch_.Forget(current_);
                continue;
            }
            QueueAhead(T);
            // Kept so that a rejected file leaves the previous file's offset and half interval in
            // place. The loop then moves on to the next file instead of sampling this one.
            const int64_t before = sampleOffset_;
            const int32_t beforeHalf = halfInterval_;
            std::unique_ptr<TPreparedLog> ready = prefetch_.Take(current_);
            // An unreadable file is passed over but stays in the list.
            if (ready ? !TakeHeader(*ready) : !ReadHeader(*current_)) continue;
            // Uses this file's own half interval. For example, with the end at 180 and half 30, T
            // = 200 is usable but T = 300 is not.
            bool usable = T - fileEnd_ <= halfInterval_;
            if (usable && !Prepare(*current_, true, ready.get())) {
                // Stepping fileIndex_ back onto the removed entry lets the file that slid into its
                // place be opened next.
                RemoveFile(--fileIndex_);
                usable = false;
            }
            if (!usable) {
                records_ = decoded_ = 0;
                sampleOffset_ = before;
                halfInterval_ = beforeHalf;
            }
        }
    }

    // Measured both ways, because a new file may start after the row: a first sample at 180 still
    // serves T = 160 when the half interval is 30.
    const bool near = std::llabs(T - sampleOffset_) <= halfInterval_;
    double* val = exp_->val;
    uint8_t* ok = exp_->ok;
    // Guards against a seriesMap_ shorter than the channels, as after a failed Open.
    const size_t n = std::min(seriesMap_.size(), channels_.size());
    for (size_t i = 0; i < n; ++i) {
        TCDev& c = channels_[i];
        const int k = seriesMap_[i];
        // Only a slot still open is converted: an unwanted series, or one an
        // earlier source filled, costs no conversion.
        if (ok[k] != kFlagNone) continue;
        c.out = near && c.converter && c.slot >= 0 ? c.converter(sample_[static_cast<size_t>(c.slot)]) : c.missing;
        // A missing value leaves the slot open for a later source.
        if (c.out == c.missing) continue;
        val[k] = c.exponent < 0 ? c.out / c.scale : c.out * c.scale;
        // A fault code still stores its scaled value but flags the slot as a fault.
        ok[k] = c.out == Wendal1::kFault ? kFlagFault : kFlagValue;
    }
    // The base NextRow then lets child sources fill the slots left open.
    TVDs::NextRow();
}

int32_t TLog1Src::Cleanup(bool check) {
    prefetch_.Stop();
    struct Previous {
        const TLogDescr* descr = nullptr;
        int32_t half = 0;
        int64_t start = 0, end = 0;
        std::vector<TLDI> channels;
    } prev;
    int32_t deleted = 0;
    size_t i = 0;
    while (i < files_.size()) {
        TLogDescr& d = *files_[i];
        if (!ReadHeader(d)) {  // left alone, and not a previous file
            ++i;
            continue;
        }
        // Without check, only validity already known (for example, from an expansion that hit a
        // changed file) leads to deletion.
        if (check) Prepare(d);
        if (!d.valid) {
            // The entry leaves the list whether or not the disk delete succeeded; only successful
            // deletes are counted.
            if (DeleteFile(d)) ++deleted;
            RemoveFile(i);
            continue;
        }
        // prev must start less than half an interval before this file and end more than half an
        // interval before this file's end. For example, with half 30, prev 100-500 and this file
        // 120-900: 130 > 120 and 470 < 900, so prev goes. Daily files overlapping by hours start
        // far apart and are kept.
        if (prev.descr && prev.half == halfInterval_ && prev.start + prev.half > fileStart_ &&
            prev.end - prev.half < fileEnd_ && LogsEveryChannel(log_.ChannelList(), prev.channels)) {
            // The previous file lies wholly within this one, and this one
            // logs all it logged: nothing is lost with it.  A later file that
            // logs fewer channels leaves the earlier one, the only copy of
            // the others, in place.
            if (DeleteFile(*prev.descr)) ++deleted;
            // prev is looked up again by pointer because earlier removals shift indices; --i keeps
            // i on the current file.
            for (size_t p = 0; p < i; ++p)
                if (files_[p].get() == prev.descr) {
                    RemoveFile(p);
                    --i;
                    break;
                }
        }
        // The channel list is copied because log_ is reread for the next file.
        prev = {&d, halfInterval_, fileStart_, fileEnd_, log_.ChannelList()};
        ++i;
    }
    // Rows need a new InitExpansion now; leave nothing half open.
    records_ = decoded_ = 0;
    fileIndex_ = 0;
    sampleOffset_ = -1;
    halfInterval_ = 0;
    current_ = nullptr;
    ClearSlots();
    ForgetKept();
    // Child sources' deletions are added to this source's count.
    return deleted + TVDs::Cleanup(check);
}

}  // namespace rillog
