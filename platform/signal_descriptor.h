// The signals that end a program, taken as input: while the object lives they
// are held from their usual delivery and show as a readable descriptor, so a
// program that waits on descriptors ends between two steps, never inside one.
#pragma once
#include <memory>

namespace platform {

class SignalDescriptor {
public:
    // SIGINT, SIGTERM and SIGHUP: Ctrl-C, kill, and the end of the session.
    SignalDescriptor();
    // The descriptor closed, the signals let go again; one that came and was
    // seen on the descriptor is not delivered again.
    ~SignalDescriptor();
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }  // readable once one of the signals has come

private:
    struct Held;
    std::unique_ptr<Held> held_;  // the mask from before
    int fd_ = -1;
};

// A write to a pipe or socket whose reader has gone fails (EPIPE) instead of
// ending the program.
void ignore_broken_pipes();

}  // namespace platform
