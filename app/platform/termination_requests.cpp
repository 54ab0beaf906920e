/*
 * Carries SIGTERM and SIGINT from a signal handler to the Qt event loop. The handler writes one
 * byte into a socket pair, a notifier on the other end wakes the loop, and readPipe turns the byte
 * into the requested signal. The descriptors are global to the process, and the value -1 marks
 * that no instance exists.
 */
#include "app/platform/termination_requests.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace nocturna {

#ifdef _WIN32

TerminationRequests::TerminationRequests() = default;
TerminationRequests::~TerminationRequests() = default;
void TerminationRequests::readPipe() {}

#else

namespace {

// Both installing and giving back go through this list, so the two cannot drift apart.
constexpr int caughtSignals[] = {SIGTERM, SIGINT};

// The two ends of the pipe from the signal handler to the event loop. A
// handler may do next to nothing: it writes the signal's number, and the
// loop reads it.
int pipeEnds[2] = {-1, -1};

void onSignal(int number) {
    // write may change errno, and the code interrupted by the signal may be about to read it.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = savedErrno;
}

// Serves both directions: onSignal starts the catching, SIG_DFL ends it.
void handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : caughtSignals) {
        ::sigaction(number, &action, nullptr);
    }
}

}  // namespace

TerminationRequests::TerminationRequests() {
    if (pipeEnds[0] != -1) {
        throw std::logic_error("termination requests are already caught");
    }
    // Close-on-exec keeps both ends out of programs this process starts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        throw std::runtime_error(std::string("termination requests cannot be caught: socketpair: ") +
                                 std::strerror(errno));
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationRequests::readPipe);
    // Installed last, so that the pair and its notifier exist before a signal can write to them.
    handle(onSignal);
}

TerminationRequests::~TerminationRequests() {
    // Takes down in reverse order: first no handler may write any more, then the notifier goes
    // before the descriptor it watches is closed. The final -1 allows another instance later.
    handle(SIG_DFL);
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationRequests::readPipe() {
    char byte = 0;
    // One byte is taken per activation. The notifier fires again while more are waiting, so two
    // signals give two emissions.
    if (::read(pipeEnds[1], &byte, 1) != 1) {
        return;
    }
    Q_EMIT requested(int(byte) == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT"));
}

#endif

}  // namespace nocturna
