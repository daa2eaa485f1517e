// A pseudo-terminal for the tests: the master is the far end of the cable,
// the slave path is what the port under test opens.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/support/env_at.h"

namespace support {

struct PtyPair {
    int master = -1;
    int slave = -1;  // held by the test: lets it see what reached the slave
    std::string path;

    PtyPair() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path = ptsname(master);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave < 0) throw std::runtime_error("cannot open " + path);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // As the port itself would set it, for tests that write before any port opens.
    void make_raw() const {
        termios t = settings();
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }

    termios settings() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }

    // Writes from the far end and waits until the bytes can be read at the
    // slave, so a wait on the fake clock sees them at once.
    void feed(const std::string& bytes) const {
        if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write to the master");
        pollfd p{slave, POLLIN, 0};
        ::poll(&p, 1, 1000);
    }

    // What the port sent, as far as it has arrived within wait_ms.
    std::string drain(int wait_ms = 200) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return got;
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }
};

// Points serial port 1 at a device for the life of the object.
struct Com1 : EnvAt {
    explicit Com1(const std::string& device) : EnvAt("QBT610_COM1", device) {}
};

}  // namespace support
