/*
 * Keeps, for each address, a deque of its recent failure times and its position in an LRU list;
 * the stored list iterator lets entries be moved or erased directly. Every public method takes
 * mutex_. RecentFailuresLocked expects the mutex held. It drops failures older than kWindow and
 * forgets any address left with none.
 */
#include "web/auth/loginlimiter.h"

#include <algorithm>

namespace webauth {

// An empty clock falls back to steady_clock, and the address bound is at least 1.
LoginLimiter::LoginLimiter(Clock clock, std::size_t maxAddresses)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      maxAddresses_(std::max<std::size_t>(maxAddresses, 1)) {}

std::size_t LoginLimiter::RecentFailuresLocked(std::string_view address, std::chrono::steady_clock::time_point now) {
    auto it = entries_.find(std::string(address));
    if (it == entries_.end()) return 0;
    auto& failures = it->second.failures;
    while (!failures.empty() && now - failures.front() >= kWindow) failures.pop_front();
    if (failures.empty()) {
        lru_.erase(it->second.lruPos);
        entries_.erase(it);
        return 0;
    }
    return failures.size();
}

std::chrono::milliseconds LoginLimiter::DelayBeforeAnswer(std::string_view address) {
    std::lock_guard guard(mutex_);
    const std::size_t n = RecentFailuresLocked(address, clock_());
    if (n == 0) return std::chrono::milliseconds(0);
    std::chrono::milliseconds delay = kFirstDelay;
    // The delay doubles for each failure after the first, so 1 failure gives 500 ms, 2 give 1 s,
    // and 5 give 8 s, the cap.
    for (std::size_t i = 1; i < n && delay < kMaxDelay; ++i) delay *= 2;
    return std::min(delay, kMaxDelay);
}

bool LoginLimiter::Blocked(std::string_view address) {
    std::lock_guard guard(mutex_);
    return RecentFailuresLocked(address, clock_()) >= kBlockAfter;
}

void LoginLimiter::Failed(std::string_view address) {
    // The clock is read before the lock is taken, so a slow clock does not hold the mutex.
    const auto now = clock_();
    std::lock_guard guard(mutex_);
    // Pruning may erase the entry, so the lookup comes after it.
    RecentFailuresLocked(address, now);
    std::string key(address);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        lru_.push_front(key);
        it = entries_.emplace(key, Entry{{}, lru_.begin()}).first;
    } else {
        // splice moves the node to the front without invalidating the iterator stored in the
        // entry.
        lru_.splice(lru_.begin(), lru_, it->second.lruPos);
    }
    auto& failures = it->second.failures;
    failures.push_back(now);
    // Only the newest kBlockAfter failures decide anything.
    while (failures.size() > kBlockAfter) failures.pop_front();
    // The least recently failed addresses are evicted until the map is within the bound.
    while (entries_.size() > maxAddresses_) {
        entries_.erase(lru_.back());
        lru_.pop_back();
    }
}

void LoginLimiter::Succeeded(std::string_view address) {
    std::lock_guard guard(mutex_);
    auto it = entries_.find(std::string(address));
    if (it == entries_.end()) return;
    // A success forgets the address entirely, which resets both its delay and any block.
    lru_.erase(it->second.lruPos);
    entries_.erase(it);
}

std::size_t LoginLimiter::Tracked() const {
    std::lock_guard guard(mutex_);
    return entries_.size();
}

}  // namespace webauth
