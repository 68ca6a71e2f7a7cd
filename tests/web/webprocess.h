// faldmark-web (FALDMARK_WEB) started for a test on a free loopback port,
// with the settings file (and home folder) in the test's folder, and always
// stopped again: on destruction, whatever the test did.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

class WebProcess {
public:
    // Starts `faldmark-web args...` with FALDMARK_REGISTRY=registry and
    // HOME=home, and waits (at most 60 s) for its "serving" line.
    WebProcess(const std::string& registry, const std::string& home, std::vector<std::string> args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            setenv("FALDMARK_REGISTRY", registry.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv{const_cast<char*>(FALDMARK_WEB)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(FALDMARK_WEB, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const std::regex serving("serving https?://[^ ]*:([0-9]+)/");
        std::string text;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[512];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;  // ended before it served
            text.append(buf, static_cast<size_t>(n));
            std::smatch m;
            if (std::regex_search(text, m, serving)) {
                port_ = std::stoi(m[1]);
                return;
            }
        }
        Stop();
        throw std::runtime_error("faldmark-web did not start: " + text + Errors());
    }
    ~WebProcess() { Stop(); }
    WebProcess(const WebProcess&) = delete;
    WebProcess& operator=(const WebProcess&) = delete;

    int port() const { return port_; }

    // What it wrote on stderr so far.
    std::string Errors() {
        char buf[4096];
        ssize_t n;
        while (err_ >= 0 && (n = read(err_, buf, sizeof buf)) > 0) errors_.append(buf, static_cast<size_t>(n));
        return errors_;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int port_ = 0;
    std::string errors_;
};
