// The repeater emulator as a child process, answering on a link in a
// directory; stopped when the object goes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace apptest {

class EmulatorProcess {
public:
    EmulatorProcess(const std::string& binary, const std::vector<std::string>& options,
                    const std::filesystem::path& dir)
        : link_(dir / "com1") {
        // The strings are complete before argv takes pointers into them, since growing args could
        // move their text. The list must end in a null pointer for posix_spawn.
        std::vector<std::string> args = {binary, "--link", link_};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        // Close-on-exec keeps the pipe out of the child except for the copy on its stdout. With
        // the parent's write end closed too, a child that exits early gives end of file below
        // instead of a full wait.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // It prints its path once the line is up.
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') ready_ = true;
        ::close(out[0]);
    }
    // A child that never started leaves pid_ at -1, and kill with -1 would signal every process it
    // may reach, hence the early return. waitpid blocks until the child is gone, so no zombie
    // remains.
    ~EmulatorProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    bool ready() const { return ready_; }
    const std::string& link() const { return link_; }

private:
    std::string link_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace apptest
