// qbt610-radio as a child process, for the tests and the benches: started with
// the options given, ready once it has printed the path of its line, stopped
// when the object goes.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace support {

class Emulator {
public:
    // program: the emulator's binary. Its complaints go to the test's own
    // standard error, where a failing test shows them.
    Emulator(const std::string& program, const std::vector<std::string>& options)
        : child_(command(program, options), test_stderr()) {
        // The first line it prints is the path the program is to open.
        char c;
        pollfd p{child_.out(), POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(child_.out(), &c, 1) == 1 && c != '\n') path_.push_back(c);
        if (path_.empty()) throw std::runtime_error(program + " printed no path");
    }
#ifdef QBT610_BINARY_DIR
    // The emulator of this build.
    explicit Emulator(const std::vector<std::string>& options) : Emulator(QBT610_BINARY_DIR "/qbt610-radio", options) {}
#endif

    // The far end of its line, as it printed it.
    const std::string& path() const { return path_; }
    void signal(int sig) const { child_.signal(sig); }
    pid_t pid() const { return child_.pid(); }

    // Its exit status, if it has ended within ms.
    std::optional<int> wait_exit(int ms) { return child_.wait_exit(ms); }

private:
    static ChildSetup test_stderr() {
        ChildSetup setup;
        setup.stderr_fd = STDERR_FILENO;
        return setup;
    }

    Child child_;
    std::string path_;
};

}  // namespace support
