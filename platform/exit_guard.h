// The terminal modes a backend switches on, each with its undo, run newest
// first on every way out of the program: a return, exit(), a signal that ends
// it (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or a crash. A user must never be left
// with a terminal in raw mode, reporting the mouse, without a cursor.
//
// The serial lines held open are given back on the same ends (exit() and the
// signals, a return closes them itself): the settings each had before, its
// exclusive-use flag cleared, or every other user finds it busy, and the
// lock file made for it removed.
//
// A stop (SIGTSTP) gives the terminal back the same way before the program
// stops; the continue (SIGCONT) takes every mode again, oldest first, and asks
// for the whole screen to be drawn again. SIGSTOP cannot be caught: the
// continue after it takes the modes again all the same.
#pragma once
#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

struct termios;

namespace platform {

class ExitGuard {
public:
    // Steps also run inside signal handlers: they write and set modes, no more.
    using Undo = void (*)(void* context);

    struct Mode {
        Undo undo = nullptr;     // at the end, and before a stop unless stop is given
        Undo retake = nullptr;   // after a stop: switch the mode on again; null: nothing to do
        Undo stop = nullptr;     // before a stop, where it differs from the undo
        void* context = nullptr;
    };

    // Catches the ending signals (fatal ones on an alternate stack), SIGWINCH,
    // SIGTSTP (unless it is ignored) and SIGCONT. One guard at a time.
    ExitGuard();
    // Undoes what is left, then gives the signals back their old handlers.
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

    void push(const Mode& mode);  // a mode was just switched on
    void restore();               // undoes every mode, newest first, each once

    // True once after the terminal window changed size or the program came
    // back from a stop: every cell is to be drawn again.
    static bool take_redraw();

    static constexpr std::array<int, 11> CAUGHT = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS,
                                                   SIGFPE,  SIGILL, SIGABRT, SIGTRAP, SIGSYS};

    // The table of held lines: lock-free, so that a signal taken by any
    // thread, in the middle of another thread's open or close, finds each
    // line either whole in it or not there. It grows by chunks made outside
    // the handlers and never freed, so it holds as many lines as the
    // descriptors allow. A stop keeps the lines.
    static constexpr int LINES_A_CHUNK = 64;
    // The longest lock file name a held line keeps.
    static constexpr std::size_t LOCK_PATH_MAX = 512;
    // A line about to leave the settings before, with the lock file made for
    // it ("" for none); its slot, or -1 when no memory is left for the table
    // or the lock's name is too long.
    static int hold_line(int fd, const termios& before, std::string_view lock = {});
    // The line's settings back, its exclusive-use flag cleared and its lock
    // removed, once: here or by a signal's end, whichever comes first. The
    // caller closes it.
    static void give_back_line(int slot);

    // For the stop and continue handlers.
    void give_up();  // every mode given up for a stop, newest first; they stay pushed
    void retake();   // every mode still pushed taken again, oldest first

private:
    static constexpr int MAX_UNDO = 8;
    std::array<Mode, MAX_UNDO> steps_{};
    std::atomic<int> count_{0};
    std::array<struct sigaction, CAUGHT.size()> old_actions_{};
    struct sigaction old_winch_{};
    struct sigaction old_tstp_{};
    struct sigaction old_cont_{};
    bool stop_caught_ = false;
    stack_t old_stack_{};
};

}  // namespace platform
