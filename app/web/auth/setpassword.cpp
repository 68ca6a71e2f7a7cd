#include "web/auth/setpassword.h"

#include <fcntl.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "web/auth/passwordhash.h"
#include "web/auth/passwordstore.h"
#include "web/auth/sodiumstart.h"

namespace webauth {
namespace {

// A password longer than this is refused: no one types more, and a file
// whose first line is longer is not a password file.
constexpr std::size_t kMaxPasswordLength = 1024;

// A password buffer that is wiped when it goes.
class Secret {
public:
    Secret() { std::memset(bytes_, 0, sizeof bytes_); }
    ~Secret() { sodium_memzero(bytes_, sizeof bytes_); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    std::string_view View() const { return {bytes_, size_}; }
    // Adds c; false when the buffer is full (the password is too long).
    bool Add(char c) {
        if (size_ >= sizeof bytes_) return false;
        bytes_[size_++] = c;
        return true;
    }
    void DropTrailingCr() {
        if (size_ > 0 && bytes_[size_ - 1] == '\r') bytes_[--size_] = '\0';
    }

private:
    char bytes_[kMaxPasswordLength];
    std::size_t size_ = 0;
};

enum class ReadResult { kLine, kEnd, kTooLong, kError };

// Reads up to the end of the line (the newline is not kept) or of the input.
ReadResult ReadLine(int fd, Secret& secret) {
    bool any = false;
    for (;;) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadResult::kError;
        if (n == 0) return any ? ReadResult::kLine : ReadResult::kEnd;
        any = true;
        if (c == '\n') return ReadResult::kLine;
        if (!secret.Add(c)) return ReadResult::kTooLong;
    }
}

// Characters, not bytes: a UTF-8 sequence counts once.
std::size_t CharacterCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The terminal's settings while echo is off, restored by the signal that
// ends the program halfway (Ctrl-C at the prompt) as well as on return.
volatile sig_atomic_t gTtyFd = -1;
struct termios gSavedTermios;

void RestoreTerminalAndDie(int sig) {
    if (gTtyFd >= 0) tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTermios);
    signal(sig, SIG_DFL);
    raise(sig);
}

class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &gSavedTermios) != 0) return;
        gTtyFd = fd;
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction sa {};
            sa.sa_handler = RestoreTerminalAndDie;
            sigemptyset(&sa.sa_mask);
            sigaction(kSignals[i], &sa, &old_[i]);
        }
        struct termios quiet = gSavedTermios;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;  // the Enter key still moves to the next line
        ok_ = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (gTtyFd < 0) return;
        tcsetattr(fd_, TCSAFLUSH, &gSavedTermios);
        gTtyFd = -1;
        for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool Ok() const { return ok_; }

private:
    static constexpr int kSignalCount = 4;
    static constexpr int kSignals[kSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    int fd_;
    bool ok_ = false;
    struct sigaction old_[kSignalCount];
};

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Asks with prompt on the terminal fd, echo off.  An empty message when
// the answer was read; the reason otherwise.
std::string AskOnTerminal(int fd, const char* prompt, Secret& answer) {
    // Echo goes off before the prompt shows, so nothing typed after it is echoed.
    EchoOff quiet(fd);
    if (!quiet.Ok()) return "cannot turn off the terminal's echo";
    WriteAll(fd, prompt);
    switch (ReadLine(fd, answer)) {
        case ReadResult::kLine:
            return {};
        case ReadResult::kEnd:
            return "no password given";
        case ReadResult::kTooLong:
            return "the password is longer than " + std::to_string(kMaxPasswordLength) + " characters";
        case ReadResult::kError:
        default:
            return std::string("cannot read the terminal: ") + std::strerror(errno);
    }
}

// Reads the password from the terminal, twice.  An empty message when both
// answers were read (they may still differ).
std::string ReadFromTerminal(Secret& first, Secret& second) {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "no terminal to ask for the password: give it with --password-file FILE";
    std::string problem = AskOnTerminal(fd, "New web password: ", first);
    if (problem.empty()) problem = AskOnTerminal(fd, "The same password again: ", second);
    close(fd);
    return problem;
}

std::string ReadFromFile(const std::string& file, Secret& password) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot read " + file + ": " + std::strerror(errno);
    const ReadResult result = ReadLine(fd, password);
    const int readErrno = errno;
    close(fd);
    switch (result) {
        case ReadResult::kLine:
            password.DropTrailingCr();  // a file written on Windows
            return {};
        case ReadResult::kEnd:
            return file + " is empty";
        case ReadResult::kTooLong:
            return "the first line of " + file + " is longer than " + std::to_string(kMaxPasswordLength) +
                   " characters";
        case ReadResult::kError:
        default:
            return "cannot read " + file + ": " + std::strerror(readErrno);
    }
}

}  // namespace

int RunSetPassword(const std::optional<std::string>& passwordFile, std::ostream& out, std::ostream& err) {
    const char* const kName = "faldmark-web: ";
    try {
        StartSodium();
        Secret password, again;
        const std::string problem =
            passwordFile ? ReadFromFile(*passwordFile, password) : ReadFromTerminal(password, again);
        if (!problem.empty()) {
            err << kName << problem << "; the password was not changed\n";
            return 1;
        }
        if (!passwordFile && password.View() != again.View()) {
            err << kName << "the two passwords differ; the password was not changed\n";
            return 1;
        }
        if (password.View().empty()) {
            err << kName << "the password is empty; the password was not changed\n";
            return 1;
        }
        if (CharacterCount(password.View()) < kMinPasswordLength) {
            err << kName << "the password is shorter than " << kMinPasswordLength
                << " characters; the password was not changed\n";
            return 1;
        }
        if (!StorePasswordHash(HashPassword(password.View()))) {
            err << kName << "cannot write the settings; the password was not changed\n";
            return 1;
        }
        out << "The web password is set; the settings hold only its hash.\n";
        return 0;
    } catch (const std::exception& e) {
        err << kName << e.what() << "; the password was not changed\n";
        return 1;
    }
}

}  // namespace webauth
