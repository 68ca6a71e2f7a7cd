// Slows and then stops password guessing, per client address.  Each failed
// login within the window doubles the wait before the next answer (0.5 s,
// 1 s, ... up to 8 s); 10 failures within 15 minutes block the address until
// the oldest of them is 15 minutes old.  A successful login clears the
// address.  Memory is bounded: past kMaxAddresses the address seen least
// recently is forgotten.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace webauth {

class LoginLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::minutes kWindow{15};
    static constexpr std::size_t kBlockAfter = 10;
    static constexpr std::chrono::milliseconds kFirstDelay{500};
    static constexpr std::chrono::milliseconds kMaxDelay{8000};
    static constexpr std::size_t kDefaultMaxAddresses = 10000;

    explicit LoginLimiter(Clock clock = {}, std::size_t maxAddresses = kDefaultMaxAddresses);

    // How long to wait before answering a login attempt from address: 0 with
    // no recent failure.
    std::chrono::milliseconds DelayBeforeAnswer(std::string_view address);
    // Whether address may not try at all now.
    bool Blocked(std::string_view address);
    void Failed(std::string_view address);
    void Succeeded(std::string_view address);
    // Addresses remembered (for tests of the bound).
    std::size_t Tracked() const;

private:
    struct Entry {
        std::deque<std::chrono::steady_clock::time_point> failures;
        std::list<std::string>::iterator lruPos;
    };
    std::size_t RecentFailuresLocked(std::string_view address, std::chrono::steady_clock::time_point now);

    Clock clock_;
    std::size_t maxAddresses_;
    mutable std::mutex mutex_;
    std::list<std::string> lru_;  // most recently seen first
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace webauth
