#include "platform/signals_held.h"

#include <pthread.h>

#include <mutex>
#include <shared_mutex>

namespace platform {

namespace {

// Shared by the threads inside held steps, taken whole by the one that ends the program.
std::shared_mutex& steps_under_way() {
    static std::shared_mutex gate;
    return gate;
}

}  // namespace

sigset_t ending_signals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, s);
    return ending;
}

SignalsHeld::SignalsHeld() {
    const sigset_t ending = ending_signals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
    steps_under_way().lock_shared();
}

SignalsHeld::~SignalsHeld() {
    steps_under_way().unlock_shared();
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void end_by_signal(int signal) {
    const std::unique_lock whole(steps_under_way());
    sigset_t one, before;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, &before);
    // An unblocked signal raised in its own thread is delivered before raise returns.
    ::raise(signal);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace platform
