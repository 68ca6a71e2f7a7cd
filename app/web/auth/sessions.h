// Logged-in browsers: a session is a random token the login hands out as a
// cookie.  A session ends after 12 hours without a request, and 7 days after
// the login whatever its use.  The store holds a bounded number of sessions;
// a new one past the bound pushes out the oldest.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace webauth {

class SessionStore {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr const char* kCookieName = "faldmark_session";
    static constexpr std::chrono::hours kIdleLimit{12};
    static constexpr std::chrono::hours kAbsoluteLimit{24 * 7};
    static constexpr std::size_t kDefaultMaxSessions = 1000;

    // clock defaults to std::chrono::steady_clock::now.
    explicit SessionStore(Clock clock = {}, std::size_t maxSessions = kDefaultMaxSessions);

    // A new session's token: 32 random bytes as 64 lower-case hex digits.
    std::string Create();
    // Whether token names a live session; a live one's idle time starts
    // again.  An expired one is dropped.
    bool Valid(std::string_view token);
    // Ends the session (logout); an unknown token is ignored.
    void Drop(std::string_view token);
    std::size_t Count() const;

private:
    struct Session {
        std::chrono::steady_clock::time_point created;
        std::chrono::steady_clock::time_point lastUsed;
    };
    void DropExpiredLocked(std::chrono::steady_clock::time_point now);
    bool ExpiredAt(const Session& s, std::chrono::steady_clock::time_point now) const;

    Clock clock_;
    std::size_t maxSessions_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Session> sessions_;
};

// The Set-Cookie header value that hands token to the browser: HttpOnly,
// SameSite=Strict, Path=/, Max-Age of the absolute limit, Secure over TLS.
std::string SetCookieHeader(std::string_view token, bool secure);
// The Set-Cookie header value that makes the browser forget the session.
std::string ClearCookieHeader(bool secure);

}  // namespace webauth
