/*
 * Turns SIGTERM, SIGHUP and SIGINT into the Terminate signal. The handler only sets a flag and
 * writes the signal number as one byte into a socket pair. A QSocketNotifier on the other end
 * reads the bytes in the event loop and emits Terminate for each one.
 */
#include "shell/termsignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/error.h"

namespace faldmark {
namespace {

int pipeFds[2] = {-1, -1};
std::atomic<bool> requested{false};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void OnSignal(int sig) {
    requested.store(true);
    unsigned char n = static_cast<unsigned char>(sig);
    // errno is restored because write may change it under the interrupted code; a failed write is
    // ignored, since the flag is already set.
    int saved = errno;
    [[maybe_unused]] ssize_t w = ::write(pipeFds[1], &n, 1);
    errno = saved;
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking ends keep the handler's write and Receive's read loop from waiting.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
        throw Error(QStringLiteral("Cannot create the signal channel"));
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::Receive);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

bool TTerminationSignals::Requested() { return requested.load(); }

void TTerminationSignals::Receive() {
    unsigned char n;
    while (::read(pipeFds[0], &n, 1) == 1) emit Terminate(n);
}

}  // namespace faldmark
