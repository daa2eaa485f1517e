// qbt610-radio as a child process, for the tests and the benches: started with
// the options given, ready once it has printed the path of its line, stopped
// when the object goes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

class Emulator {
public:
    // program: the emulator's binary.
    Emulator(const std::string& program, const std::vector<std::string>& options) {
        std::vector<std::string> args{program};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // Close-on-exec, so no other child started meanwhile holds the pipe open.
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            pid_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
        // The first line it prints is the path the program is to open.
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') path_.push_back(c);
        ::close(out[0]);
        if (path_.empty()) {
            stop();
            throw std::runtime_error(program + " printed no path");
        }
    }
#ifdef QBT610_BINARY_DIR
    // The emulator of this build.
    explicit Emulator(const std::vector<std::string>& options) : Emulator(QBT610_BINARY_DIR "/qbt610-radio", options) {}
#endif
    ~Emulator() { stop(); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // The far end of its line, as it printed it.
    const std::string& path() const { return path_; }
    void signal(int sig) const { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    // Its exit status, if it has ended within ms.
    std::optional<int> wait_exit(int ms) {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (duration_cast<milliseconds>(steady_clock::now() - start).count() > ms) return std::nullopt;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }

private:
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string path_;
};

}  // namespace support
