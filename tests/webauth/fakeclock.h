// A clock the login tests move by hand, for the session store and the
// login limiter, which take their clock as a function.
#pragma once

#include <chrono>
#include <functional>

struct FakeClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
    std::function<std::chrono::steady_clock::time_point()> Fn() {
        return [this] { return now; };
    }
};
