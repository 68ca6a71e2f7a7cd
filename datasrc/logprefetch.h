// Preparing the log files an expansion opens: reading a file and, the first
// time, decoding it whole for its first sample while keeping the samples the
// grid rows will take.  TLogPrefetch does this for the next few files on
// worker threads while the rows of the open file are made, so that the
// decoding of a long span runs on every core.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log1.h"
#include "util/datetime.h"

namespace rillog {

// The records after which the grid rows from offset `from` on (every
// `gridInterval` seconds) take their samples from a file whose first sample
// is at offset fileStart: a row at T takes the first sample no earlier than
// T - logInterval / 2; rows after the file's last sample go on to the next
// file.  Offsets are 32-bit and wrap round after 68 years: no row beyond is
// foreseen.
std::vector<int32_t> RecordsForRows(int64_t from, int32_t gridInterval, int64_t fileStart, int32_t logInterval,
                                    int32_t records);

// Decodes the whole file from its first record: the first sample is the last
// one less every change.  Keeps in keptChanges the changes from the first
// sample to each record of `wanted` (one row of Channels() values each); when
// there are too many to keep, wanted is emptied and nothing kept.  False, with
// nothing kept, when the codes do not end at the file's end position.
bool DecodeFromFirst(Wendal1::TLog1& log, std::vector<int32_t>& wanted, std::vector<int16_t>& initial,
                     std::vector<int16_t>& keptChanges);

// What an expansion asks of a file before it opens it.
struct TPrepareRequest {
    std::string path;
    bool secondStamp = false;  // the file's spans come from its second time stamp
    // Channels of the first sample already known from an earlier expansion
    // (-1: none); a file of that many channels is only read.
    int64_t knownChannels = -1;
    TDateTime gridStart = 0;   // offset 0 of the grid
    int32_t gridInterval = 0;
    int64_t gridFrom = 0;      // the grid rows from this offset on may use the file
};

// A file as the expansion would read and decode it when it opens it.
struct TPreparedLog {
    Wendal1::TLog1 log;     // not loaded when the file could not be read
    bool decoded = false;   // decoded from its first record: valid, and initial and the kept samples
    bool valid = true;      // false: the codes did not end at the end position
    std::vector<int16_t> initial;
    std::vector<int32_t> keptRecords;
    std::vector<int16_t> keptChanges;
};

void PrepareLog(const TPrepareRequest& request, TPreparedLog& out);

// Files prepared ahead of an expansion, by key (the file's descriptor).
// Used by one thread; the workers touch only the requests and results.
class TLogPrefetch {
public:
    TLogPrefetch() = default;
    ~TLogPrefetch() { Stop(); }
    TLogPrefetch(const TLogPrefetch&) = delete;
    TLogPrefetch& operator=(const TLogPrefetch&) = delete;

    // How many files the expansion should keep queued ahead of the one it
    // opens; 0 on a single core, where nothing is queued.
    size_t Ahead() const { return Workers() == 0 ? 0 : Workers() + 2; }
    bool Has(const void* key);
    void Queue(const void* key, TPrepareRequest request);
    // The file of `key` prepared: waits for a worker that has begun it
    // (preparing other queued files meanwhile) or prepares it here.  Null
    // when it was never queued.
    std::unique_ptr<TPreparedLog> Take(const void* key);
    // The file will not be opened: its work is dropped.
    void Forget(const void* key);
    // Drops every queued file and waits for the workers to end.
    void Stop();

private:
    enum class State { kQueued, kRunning, kDone };
    struct TJob {
        const void* key = nullptr;
        TPrepareRequest request;
        State state = State::kQueued;
        bool forgotten = false;
        std::unique_ptr<TPreparedLog> result;
    };
    using JobList = std::deque<std::unique_ptr<TJob>>;

    static size_t Workers();
    JobList::iterator Find(const void* key);
    // Runs a queued job without the lock and marks it done.
    void Run(TJob& job, std::unique_lock<std::mutex>& lock);
    void Work();

    std::mutex mutex_;
    std::condition_variable queued_, done_;
    JobList jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace rillog
