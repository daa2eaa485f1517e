// qbt610-radio as a child process, and a raw end of its line for tests
// that look at every byte.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Starts qbt610-radio as a child process and exchanges raw bytes with it over a terminal line. An
// Emulator spawns the program and waits for the path it prints; a test passes that path to a
// RawEnd or to another program. A RawEnd writes whole byte strings and collects replies up to a
// count or a deadline. Each object owns one resource, a process or a descriptor, and releases it
// in its destructor, so neither can be copied.
extern char** environ;

namespace ptytest {

using Bytes = std::vector<std::uint8_t>;

inline std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

class Emulator {
public:
    explicit Emulator(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> argv_s{QBT610_BINARY_DIR "/qbt610-radio"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        // These pointers go into argv_s, so it must be complete before they are taken and must
        // outlive the spawn.
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start qbt610-radio");
        // The first line it prints is the path the program is to open.
        char c;
        // The 5 s limit restarts for each byte; end of file also ends the loop.
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') path_.push_back(c);
        ::close(out[0]);
        // A constructor that throws gets no destructor call, so the child is stopped and reaped
        // here.
        if (path_.empty()) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            throw std::runtime_error("qbt610-radio printed no path");
        }
    }
    ~Emulator() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    const std::string& path() const { return path_; }
    void signal(int sig) const { ::kill(pid_, sig); }

    // Its exit status, if it has ended within ms.
    std::optional<int> wait_exit(int ms) {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            int status = 0;
            // WNOHANG keeps the check from blocking, and it comes before the time test, so even ms
            // = 0 looks once.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped, so the destructor must not signal or wait for this pid
                // again.
                pid_ = -1;
                // Death by a signal is reported as a shell does: SIGTERM, 15, gives 143.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (elapsed_ms(start) > ms) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    pid_t pid_ = -1;
    std::string path_;
};

// The program's end of the line, raw, at a given speed, without the serial
// port's discards: every byte the emulator sends is seen.
class RawEnd {
public:
    RawEnd(const std::string& path, speed_t speed) {
        // Non-blocking, so read() can keep its deadline; O_NOCTTY keeps the line from becoming the
        // test's controlling terminal.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~RawEnd() { close(); }
    RawEnd(const RawEnd&) = delete;
    RawEnd& operator=(const RawEnd&) = delete;

    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Makes a second close, such as the destructor's, do nothing.
        fd_ = -1;
    }
    void write(const Bytes& bytes) const {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write");
    }
    // Bytes arriving until n have come or ms have passed.
    Bytes read(std::size_t n, int ms) const {
        Bytes got;
        const auto start = std::chrono::steady_clock::now();
        while (got.size() < n) {
            std::uint8_t buf[256];
            // Never asks for more than is still wanted, so later bytes stay queued for the next
            // call: n = 300 asks for 256, then 44 if those all came.
            const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) {
                got.insert(got.end(), buf, buf + r);
                continue;
            }
            // The deadline is looked at only when nothing could be read, so ms = 0 still takes
            // what has already arrived.
            const std::int64_t left = ms - elapsed_ms(start);
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        return got;
    }

private:
    int fd_ = -1;
};

}  // namespace ptytest
