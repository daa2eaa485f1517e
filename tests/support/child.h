// A program the tests start: argv in the test's environment, a working
// directory and an address-space or open-files limit when asked, standard input from
// /dev/null, standard output (and error, unless it is given a descriptor)
// caught in pipes, and a wait that gives up after a bound, so a hung child
// fails its test instead of the suite.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace support {

struct ChildSetup {
    std::filesystem::path cwd;     // empty: the test's own
    std::optional<rlim_t> memory;  // bytes of address space
    std::optional<rlim_t> open_files;  // descriptors open at once, soft and hard
    int stderr_fd = -1;            // standard error onto this descriptor; -1: a pipe
};

struct Ran {
    int status = -1;  // exit status, or 128 + the signal that ended it
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
};

// Long enough for any child on a loaded machine; only a hang reaches it.
constexpr int CHILD_BOUND_MS = 120'000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// The address space a child on hostile input must make do with, so a
// regression fails its test instead of exhausting the machine. The
// sanitizer's shadow memory needs terabytes of it: there, no limit.
constexpr rlim_t SMALL_MEMORY = SANITIZED ? RLIM_INFINITY : rlim_t{256} << 20;

class Child {
public:
    explicit Child(std::vector<std::string> argv, const ChildSetup& setup = {}) {
        // Everything the child needs is made before the fork: between fork and
        // exec a threaded test may call only what is async-signal-safe.
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const std::string cwd = setup.cwd.string();
        const int stderr_fd = setup.stderr_fd;

        // Close-on-exec, so no other child started meanwhile holds a pipe open.
        int out[2], err[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (stderr_fd < 0 && ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1] >= 0 ? err[1] : stderr_fd, STDERR_FILENO);
            if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
            const rlimit limit{setup.memory.value_or(RLIM_INFINITY), setup.memory.value_or(RLIM_INFINITY)};
            if (setup.memory && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
            const rlimit files{setup.open_files.value_or(0), setup.open_files.value_or(0)};
            if (setup.open_files && ::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(126);
            ::execve(args[0], args.data(), environ);
            ::_exit(127);
        }
        ::close(out[1]);
        if (err[1] >= 0) ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (pid_ < 0) {
            close_pipes();
            throw std::runtime_error("cannot start " + argv[0]);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        close_pipes();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    int out() const { return out_; }  // the read end of its standard output
    void signal(int sig) const { ::kill(pid_, sig); }

    // Its exit status (as Ran::status), if it has ended within ms.
    std::optional<int> wait_exit(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (reap(WNOHANG)) return ran_.status;
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // All it writes, until it ends; one still running at the bound is killed.
    Ran finish(int bound_ms = CHILD_BOUND_MS) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
        std::string* into[] = {&ran_.out, &ran_.err};
        int* fds[] = {&out_, &err_};
        while (out_ >= 0 || err_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p[] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
            if (left.count() <= 0 || ::poll(p, 2, static_cast<int>(left.count())) == 0) {
                ::kill(pid_, SIGKILL);
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (!p[i].revents) continue;
                char buf[4096];
                const ssize_t n = ::read(*fds[i], buf, sizeof buf);
                if (n > 0) {
                    into[i]->append(buf, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(*fds[i]);
                    *fds[i] = -1;
                }
            }
        }
        reap(0);
        return ran_;
    }

private:
    bool reap(int flags) {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, flags) != pid_) return false;
        pid_ = -1;
        ran_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        ran_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + ran_.signal;
        return true;
    }
    void close_pipes() {
        for (int* fd : {&out_, &err_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    Ran ran_;
};

// The argv of a program with its words.
inline std::vector<std::string> command(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
#ifdef QBT610_BINARY_DIR
// The companion of this build with its words.
inline std::vector<std::string> image_tool(const std::vector<std::string>& args) {
    return command(QBT610_BINARY_DIR "/qbt610-image", args);
}
#endif

// A program run to its end.
inline Ran run_child(std::vector<std::string> argv, const ChildSetup& setup = {}) {
    return Child(std::move(argv), setup).finish();
}

}  // namespace support
