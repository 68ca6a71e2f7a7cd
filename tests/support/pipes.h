// Named pipes in a test folder, and a watchdog for code that must not wait
// on them: opening a pipe for reading blocks until a writer comes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

inline bool MakePipe(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

// Runs work on a thread of its own.  When it has not finished within a few
// seconds it is waiting on a pipe: each pipe is then opened for writing and
// closed again (the reader sees an empty file) until work ends, so the test
// fails instead of hanging.  True when work finished without that help.
inline bool FinishesWithoutWaitingOnPipes(const std::function<void()>& work, const std::vector<std::string>& pipes) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const std::string& p : pipes) {
            int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    done.get();
    return false;
}
