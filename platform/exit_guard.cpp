#include "platform/exit_guard.h"

#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

// What the signal handlers must reach.
std::atomic<ExitGuard*> active_guard{nullptr};
volatile sig_atomic_t resized = 0;
alignas(16) char signal_stack[64 * 1024];

void on_ending_signal(int sig) {
    if (ExitGuard* g = active_guard.load()) g->restore();
    // SA_RESETHAND put the default action back; it runs once this handler returns.
    ::raise(sig);
}

void on_resize(int) { resized = 1; }

void restore_at_exit() {
    if (ExitGuard* g = active_guard.load()) g->restore();
}

}  // namespace

ExitGuard::ExitGuard() {
    ExitGuard* none = nullptr;
    if (!active_guard.compare_exchange_strong(none, this))
        throw std::logic_error("one terminal guard at a time");
    static const bool at_exit_registered = std::atexit(restore_at_exit) == 0;
    (void)at_exit_registered;

    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    ::sigaltstack(&stack, &old_stack_);

    struct sigaction sa{};
    sa.sa_handler = on_ending_signal;
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    // While one handler restores, no other ending signal cuts in.
    sigemptyset(&sa.sa_mask);
    for (int sig : CAUGHT) sigaddset(&sa.sa_mask, sig);
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) ::sigaction(CAUGHT[i], &sa, &old_actions_[i]);

    struct sigaction winch{};
    winch.sa_handler = on_resize;  // no SA_RESTART: the pump's poll wakes up
    sigemptyset(&winch.sa_mask);
    ::sigaction(SIGWINCH, &winch, &old_winch_);
}

ExitGuard::~ExitGuard() {
    restore();
    for (std::size_t i = 0; i < CAUGHT.size(); ++i) ::sigaction(CAUGHT[i], &old_actions_[i], nullptr);
    ::sigaction(SIGWINCH, &old_winch_, nullptr);
    ::sigaltstack(&old_stack_, nullptr);
    active_guard.store(nullptr);
}

void ExitGuard::push(Undo undo, void* context) {
    int n = count_.load();
    if (n == MAX_UNDO) throw std::logic_error("too many terminal modes");
    steps_[static_cast<std::size_t>(n)] = {undo, context};
    count_.store(n + 1);
}

void ExitGuard::restore() {
    int n = count_.load();
    while (n > 0) {
        // Taking the step first means a signal arriving mid-restore never runs it twice.
        if (count_.compare_exchange_weak(n, n - 1)) {
            const Step& s = steps_[static_cast<std::size_t>(n - 1)];
            s.undo(s.context);
            n = count_.load();
        }
    }
}

bool ExitGuard::take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

}  // namespace platform
