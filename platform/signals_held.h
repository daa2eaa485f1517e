// Holds the signals that end the program for the life of the object, so that a
// few steps (writing a file through a temporary and renaming it) finish as a
// whole; a signal that came meanwhile is delivered when they are let go.
#pragma once
#include <signal.h>

#include <initializer_list>

namespace platform {

class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, s);
        sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

}  // namespace platform
