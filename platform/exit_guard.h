// The terminal modes a backend switches on, each with its undo, run newest
// first on every way out of the program: a return, exit(), a signal that ends
// it (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or a crash. A user must never be left
// with a terminal in raw mode, reporting the mouse, without a cursor.
#pragma once
#include <signal.h>

#include <array>
#include <atomic>

namespace platform {

class ExitGuard {
public:
    // Undo steps also run inside signal handlers: they write and reset, no more.
    using Undo = void (*)(void* context);

    // Catches the ending signals (fatal ones on an alternate stack) and SIGWINCH.
    // One guard at a time.
    ExitGuard();
    // Undoes what is left, then gives the signals back their old handlers.
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

    void push(Undo undo, void* context);  // a mode was just switched on
    void restore();                       // undoes every mode, newest first, each once

    // True once after the terminal window changed size.
    static bool take_resize();

    static constexpr std::array<int, 11> CAUGHT = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS,
                                                   SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};

private:
    static constexpr int MAX_UNDO = 8;
    struct Step {
        Undo undo;
        void* context;
    };
    std::array<Step, MAX_UNDO> steps_{};
    std::atomic<int> count_{0};
    std::array<struct sigaction, CAUGHT.size()> old_actions_{};
    struct sigaction old_winch_{};
    stack_t old_stack_{};
};

}  // namespace platform
