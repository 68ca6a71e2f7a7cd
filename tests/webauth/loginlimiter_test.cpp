// The login limiter on a fake clock: delays that grow with failures, the
// block after ten, the window that forgets, and the bound on addresses.
#include <gtest/gtest.h>

#include <iterator>

#include "fakeclock.h"
#include "web/auth/loginlimiter.h"

using namespace webauth;
using namespace std::chrono_literals;

TEST(LoginLimiter, DelayAndBlockAfterEachFailure) {
    FakeClock clock;
    LoginLimiter limiter(clock.Fn());
    struct Step {
        std::chrono::milliseconds delay;
        bool blocked;
    } afterFailures[] = {
        {0ms, false},    {500ms, false},  {1000ms, false}, {2000ms, false}, {4000ms, false}, {8000ms, false},
        {8000ms, false}, {8000ms, false}, {8000ms, false}, {8000ms, false}, {8000ms, true},  {8000ms, true},
    };
    for (std::size_t n = 0; n < std::size(afterFailures); ++n) {
        EXPECT_EQ(limiter.DelayBeforeAnswer("192.0.2.7"), afterFailures[n].delay) << n << " failures";
        EXPECT_EQ(limiter.Blocked("192.0.2.7"), afterFailures[n].blocked) << n << " failures";
        clock.now += 10s;
        limiter.Failed("192.0.2.7");
    }
    EXPECT_EQ(limiter.DelayBeforeAnswer("192.0.2.8"), 0ms) << "another address is not slowed";
    EXPECT_FALSE(limiter.Blocked("192.0.2.8"));
}

TEST(LoginLimiter, FailuresOlderThanFifteenMinutesAreForgotten) {
    FakeClock clock;
    LoginLimiter limiter(clock.Fn());
    for (int i = 0; i < 10; ++i) {
        limiter.Failed("2001:db8::1");
        clock.now += 1min;
    }
    // The first failure was 10 minutes ago, the last 1 minute ago.
    EXPECT_TRUE(limiter.Blocked("2001:db8::1"));
    clock.now += 5min;  // the first is 15 minutes old: nine left
    EXPECT_FALSE(limiter.Blocked("2001:db8::1"));
    EXPECT_EQ(limiter.DelayBeforeAnswer("2001:db8::1"), 8000ms);
    clock.now += 6min;  // three left
    EXPECT_EQ(limiter.DelayBeforeAnswer("2001:db8::1"), 2000ms);
    clock.now += 4min;  // none left
    EXPECT_EQ(limiter.DelayBeforeAnswer("2001:db8::1"), 0ms);
    EXPECT_EQ(limiter.Tracked(), 0u);
}

TEST(LoginLimiter, SuccessClearsTheAddressOnly) {
    FakeClock clock;
    LoginLimiter limiter(clock.Fn());
    for (int i = 0; i < 3; ++i) {
        limiter.Failed("10.0.0.1");
        limiter.Failed("10.0.0.2");
    }
    limiter.Succeeded("10.0.0.1");
    EXPECT_EQ(limiter.DelayBeforeAnswer("10.0.0.1"), 0ms);
    EXPECT_EQ(limiter.DelayBeforeAnswer("10.0.0.2"), 2000ms);
}

TEST(LoginLimiter, MemoryIsBoundedByForgettingTheLeastRecentAddress) {
    FakeClock clock;
    LoginLimiter limiter(clock.Fn(), 3);
    for (const char* a : {"a", "b", "c"}) limiter.Failed(a);
    limiter.Failed("a");  // a is now the most recent
    limiter.Failed("d");  // b goes
    EXPECT_EQ(limiter.Tracked(), 3u);
    EXPECT_EQ(limiter.DelayBeforeAnswer("a"), 1000ms);
    EXPECT_EQ(limiter.DelayBeforeAnswer("b"), 0ms);
    EXPECT_EQ(limiter.DelayBeforeAnswer("c"), 500ms);
    EXPECT_EQ(limiter.DelayBeforeAnswer("d"), 500ms);

    LoginLimiter many(clock.Fn(), 100);
    for (int i = 0; i < 5000; ++i) many.Failed("198.51.100." + std::to_string(i));
    EXPECT_EQ(many.Tracked(), 100u);
    // One address failing for hours keeps only what the window needs.
    for (int i = 0; i < 1000; ++i) {
        clock.now += 1s;
        many.Failed("203.0.113.9");
    }
    EXPECT_TRUE(many.Blocked("203.0.113.9"));
}
