/*
 * Prepares log files ahead of an expansion. RecordsForRows turns the grid rows a file will serve
 * into record indices. DecodeFromFirst then decodes the file once for its first sample and the
 * summed changes at those records, and PrepareLog ties both to one request. TLogPrefetch queues
 * such requests by key; worker threads and the thread calling Take both run queued jobs, with one
 * mutex guarding the job list and each job's state.
 */
#include "logprefetch.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace rillog {

std::vector<int32_t> RecordsForRows(int64_t from, int32_t gridInterval, int64_t fileStart, int32_t logInterval,
                                    int32_t records) {
    std::vector<int32_t> out;
    if (gridInterval <= 0 || logInterval <= 0) return out;
    const int64_t half = logInterval / 2;
    // Every row up to fileStart + half takes the first record: start at the
    // last of them rather than walk the rows before the file.
    int64_t T = from;
    // Integer division rounds down, so T lands on the last row at or before fileStart + half.
    // Example: from 0, grid 60, fileStart 100, log interval 30 (half 15). T jumps to 60, which
    // takes record 0. Rows 120, 180, 240, 300 and 360 then take 1, 3, 5, 7 and 9, and with 10
    // records row 420 (record 11) ends the loop.
    if (fileStart + half > T) T += (fileStart + half - T) / gridInterval * gridInterval;
    for (; T <= std::numeric_limits<int32_t>::max(); T += gridInterval) {
        const int64_t after = T - fileStart - half;
        const int64_t k = after <= 0 ? 0 : (after + logInterval - 1) / logInterval;
        if (k > records) break;
        // Rows only move forward, so k never falls; consecutive rows that share a record are
        // stored once.
        if (out.empty() || out.back() != k) out.push_back(static_cast<int32_t>(k));
    }
    return out;
}

bool DecodeFromFirst(Wendal1::TLog1& log, std::vector<int32_t>& wanted, std::vector<int16_t>& initial,
                     std::vector<int16_t>& keptChanges) {
    const size_t n = static_cast<size_t>(log.Channels());
    constexpr size_t kMostKept = size_t{1} << 22;
    // Past 2^22 kept values the caller gets no kept records at all, only the first sample.
    if (wanted.size() * n > kMostKept) wanted.clear();
    log.Rewind();
    std::vector<int16_t> sums(n, 0);
    keptChanges.clear();
    keptChanges.reserve(wanted.size() * n);
    bool ok = true;
    int32_t at = 0;
    for (int32_t k : wanted) {
        ok = ok && log.DecodeRecords(sums.data(), k - at);
        at = k;
        keptChanges.insert(keptChanges.end(), sums.begin(), sums.end());
    }
    // After a failed decode, ok short-circuits any further decoding, and the rows kept meanwhile
    // are dropped below.
    ok = ok && log.DecodeRecords(sums.data(), log.Records() - at);
    if (!ok || !log.AtEnd()) {
        keptChanges.clear();
        return false;
    }
    const std::vector<int16_t>& last = log.LastValues();
    initial.resize(n);
    for (size_t j = 0; j < n; ++j)
        initial[j] = static_cast<int16_t>(static_cast<uint16_t>(last[j]) - static_cast<uint16_t>(sums[j]));
    return true;
}

void PrepareLog(const TPrepareRequest& request, TPreparedLog& out) {
    if (!out.log.ReadFile(request.path)) return;
    // Returning here leaves decoded false: the file was only read.
    if (request.knownChannels == out.log.Channels()) return;
    const int64_t fileStart =
        SecondsBetween(request.gridStart, Wendal1::StampToDateTime(out.log.FirstStamp(request.secondStamp)));
    out.keptRecords =
        RecordsForRows(request.gridFrom, request.gridInterval, fileStart, out.log.Interval(), out.log.Records());
    out.valid = DecodeFromFirst(out.log, out.keptRecords, out.initial, out.keptChanges);
    if (!out.valid) out.keptRecords.clear();
    out.decoded = true;
}

// ---------------------------------------------------------------- TLogPrefetch

size_t TLogPrefetch::Workers() {
    // The thread that makes the rows prepares files too.
    static const size_t workers = std::min<size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    // Computed once as one less than the hardware threads (an unknown count counts as one), capped
    // at 3. So 8 threads give 3 workers, 2 give 1, and a single core gives 0.
    return workers;
}

TLogPrefetch::JobList::iterator TLogPrefetch::Find(const void* key) {
    return std::find_if(jobs_.begin(), jobs_.end(), [key](const auto& job) { return job->key == key; });
}

bool TLogPrefetch::Has(const void* key) {
    std::lock_guard lock(mutex_);
    return Find(key) != jobs_.end();
}

void TLogPrefetch::Queue(const void* key, TPrepareRequest request) {
    if (Workers() == 0) return;
    {
        std::lock_guard lock(mutex_);
        auto job = std::make_unique<TJob>();
        job->key = key;
        job->request = std::move(request);
        jobs_.push_back(std::move(job));
        try {
            while (workers_.size() < Workers()) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): the expansion reads
            // the file itself when it opens it.
            if (workers_.empty()) {
                jobs_.pop_back();
                return;
            }
        }
    }
    queued_.notify_one();
}

void TLogPrefetch::Run(TJob& job, std::unique_lock<std::mutex>& lock) {
    // Marked running before the lock is dropped, so no worker or Take picks up the same job.
    job.state = State::kRunning;
    lock.unlock();
    auto result = std::make_unique<TPreparedLog>();
    PrepareLog(job.request, *result);
    lock.lock();
    job.result = std::move(result);
    job.state = State::kDone;
    // Forget leaves a running job in place; erasing it here, after its last use, discards the
    // result.
    if (job.forgotten) jobs_.erase(Find(job.key));
    done_.notify_all();
}

void TLogPrefetch::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        TJob* next = nullptr;
        queued_.wait(lock, [&] {
            if (stopping_) return true;
            for (const auto& job : jobs_)
                if (job->state == State::kQueued) {
                    next = job.get();
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        Run(*next, lock);
    }
}

std::unique_ptr<TPreparedLog> TLogPrefetch::Take(const void* key) {
    std::unique_lock lock(mutex_);
    auto it = Find(key);
    if (it == jobs_.end()) return nullptr;
    TJob* job = it->get();  // only Forget of this key could remove it
    while (job->state != State::kDone) {
        if (job->state == State::kQueued) {
            Run(*job, lock);
            continue;
        }
        // A worker has begun it: prepare a later file meanwhile, or wait.
        auto other = std::find_if(jobs_.begin(), jobs_.end(),
                                  [](const auto& j) { return j->state == State::kQueued; });
        if (other != jobs_.end())
            Run(**other, lock);
        else
            done_.wait(lock);
    }
    std::unique_ptr<TPreparedLog> result = std::move(job->result);
    // Looked up again because erasures made while the lock was released may have invalidated the
    // iterator.
    jobs_.erase(Find(key));
    return result;
}

void TLogPrefetch::Forget(const void* key) {
    std::lock_guard lock(mutex_);
    auto it = Find(key);
    if (it == jobs_.end()) return;
    // A queued or finished job is erased at once, together with any result.
    if ((*it)->state == State::kRunning)
        (*it)->forgotten = true;  // whoever runs it drops it
    else
        jobs_.erase(it);
}

void TLogPrefetch::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (workers_.empty() && jobs_.empty()) return;
        stopping_ = true;
    }
    queued_.notify_all();
    // Joined without the lock, which each worker needs in order to see stopping_ and leave. A
    // worker in the middle of a job finishes that job first.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    jobs_.clear();
    // Reset so that a later Queue starts fresh workers.
    stopping_ = false;
}

}  // namespace rillog
