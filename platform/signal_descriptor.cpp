#include "platform/signal_descriptor.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

struct SignalDescriptor::Held {
    sigset_t before;
};

SignalDescriptor::SignalDescriptor() : held_(std::make_unique<Held>()) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    ::sigprocmask(SIG_BLOCK, &ending, &held_->before);
    fd_ = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalDescriptor::~SignalDescriptor() {
    // A signal that came is taken as read: let go now, it would end the
    // program a second time, past its own orderly end.
    if (fd_ >= 0) {
        signalfd_siginfo info;
        while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        ::close(fd_);
    }
    ::sigprocmask(SIG_SETMASK, &held_->before, nullptr);
}

void ignore_broken_pipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform
