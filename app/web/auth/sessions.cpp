/*
 * Keeps logged-in sessions in a mutex-guarded map from hex token to creation and last-use times,
 * and builds the Set-Cookie values that carry a token. Create makes a token and room for it, Valid
 * checks and refreshes a token, and Drop removes one. Expired entries are removed lazily: by Valid
 * when it meets one, and by Create only when the store is full.
 */
#include "web/auth/sessions.h"

#include <sodium.h>

#include <algorithm>

#include "web/auth/sodiumstart.h"

namespace webauth {

SessionStore::SessionStore(Clock clock, std::size_t maxSessions)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      maxSessions_(std::max<std::size_t>(maxSessions, 1)) {
    // Started here so that randombytes_buf in Create always runs after libsodium has started.
    StartSodium();
}

bool SessionStore::ExpiredAt(const Session& s, std::chrono::steady_clock::time_point now) const {
    // Either limit ends the session, and >= makes the limit itself count: a session last used
    // exactly 12 hours ago is expired.
    return now - s.lastUsed >= kIdleLimit || now - s.created >= kAbsoluteLimit;
}

void SessionStore::DropExpiredLocked(std::chrono::steady_clock::time_point now) {
    std::erase_if(sessions_, [&](const auto& item) { return ExpiredAt(item.second, now); });
}

std::string SessionStore::Create() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 64 hex digits plus the terminating zero that sodium_bin2hex writes.
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    std::string token(hex);
    sodium_memzero(hex, sizeof hex);

    const auto now = clock_();
    std::lock_guard guard(mutex_);
    // The purge runs only when the store is full, so below the bound expired entries stay until
    // Valid meets them.
    if (sessions_.size() >= maxSessions_) DropExpiredLocked(now);
    // The session with the earliest creation time goes first, whatever its last use; each pass is
    // a linear scan.
    while (sessions_.size() >= maxSessions_) {
        auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
            return a.second.created < b.second.created;
        });
        sessions_.erase(oldest);
    }
    sessions_.emplace(token, Session{now, now});
    return token;
}

bool SessionStore::Valid(std::string_view token) {
    const auto now = clock_();
    std::lock_guard guard(mutex_);
    auto it = sessions_.find(std::string(token));
    if (it == sessions_.end()) return false;
    if (ExpiredAt(it->second, now)) {
        sessions_.erase(it);
        return false;
    }
    // Only the idle clock restarts; created is kept, so the absolute limit still ends the session.
    it->second.lastUsed = now;
    return true;
}

void SessionStore::Drop(std::string_view token) {
    std::lock_guard guard(mutex_);
    sessions_.erase(std::string(token));
}

std::size_t SessionStore::Count() const {
    std::lock_guard guard(mutex_);
    return sessions_.size();
}

namespace {

std::string CookieAttributes(long long maxAge, bool secure) {
    std::string s = "; Path=/; Max-Age=" + std::to_string(maxAge) + "; HttpOnly; SameSite=Strict";
    if (secure) s += "; Secure";
    return s;
}

}  // namespace

std::string SetCookieHeader(std::string_view token, bool secure) {
    // 168 hours gives Max-Age=604800 seconds, matching the store's absolute limit.
    const auto maxAge = std::chrono::duration_cast<std::chrono::seconds>(SessionStore::kAbsoluteLimit).count();
    return std::string(SessionStore::kCookieName) + "=" + std::string(token) + CookieAttributes(maxAge, secure);
}

std::string ClearCookieHeader(bool secure) {
    // An empty value with Max-Age=0 and the same Path makes the browser delete the cookie set by
    // SetCookieHeader.
    return std::string(SessionStore::kCookieName) + "=" + CookieAttributes(0, secure);
}

}  // namespace webauth
