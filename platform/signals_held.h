// Holds the signals that end the program for the life of the object, so that a
// few steps (writing a file through a temporary and renaming it) finish as a
// whole; a signal that came meanwhile is delivered when they are let go.
//
// A thread's mask holds only that thread, so a program of several threads
// takes the ending signals in one of them and ends by end_by_signal(), which
// waits for every thread's held steps.
#pragma once
#include <signal.h>

namespace platform {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT.
sigset_t ending_signals();

class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Delivers the signal to this thread once no thread holds the signals, and
// keeps any from starting to hold them meanwhile: the program ends as the
// signal would have ended it, with no step cut short. Returns when the signal
// does not end the program (it is ignored, or its handler returns).
void end_by_signal(int signal);

}  // namespace platform
