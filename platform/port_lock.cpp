#include "platform/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "platform/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// /var/lock is a link to /run/lock on most systems: each folder once.
std::vector<fs::path> distinct_folders(const std::vector<std::string>& folders) {
    std::vector<fs::path> seen;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        if (!ec && std::find(seen.begin(), seen.end(), real) == seen.end()) seen.push_back(real);
    }
    return seen;
}

std::optional<double> seconds_in(const std::string& path, std::size_t field) {
    const auto line = attribute_line(path);
    if (!line) return std::nullopt;
    // The process's own name comes first in its stat, in parentheses, and may hold blanks.
    const std::size_t close = line->rfind(')');
    std::istringstream in(close == std::string::npos ? *line : line->substr(close + 1));
    std::string word;
    for (std::size_t i = 0; i <= field && in >> word; ++i)
        if (i == field) return std::strtod(word.c_str(), nullptr);
    return std::nullopt;
}

// A pid used again: the process now under it started after the lock was
// written, so it cannot be the one that wrote it. Unknown counts as not.
bool born_after(int pid, const fs::path& file, const std::string& proc_root) {
    struct stat st {};
    const auto uptime = seconds_in(proc_root + "/uptime", 0);
    // Its start in clock ticks since boot, the 22nd field, the 20th after the name.
    const auto started = seconds_in(proc_root + "/" + std::to_string(pid) + "/stat", 19);
    if (::stat(file.c_str(), &st) != 0 || !uptime || !started) return false;
    const double process_age = *uptime - *started / static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double lock_age = std::difftime(std::time(nullptr), st.st_mtime);
    constexpr double SLACK_S = 2;  // the file's time is in whole seconds
    return process_age + SLACK_S < lock_age;
}

bool process_exists(int pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The live lock in file, if it is one; a file that is there but cannot be
// read may be anyone's and counts as live.
std::optional<PortLock> lock_in(const fs::path& file, const std::string& proc_root) {
    if (!name_exists(file.string())) return std::nullopt;
    const auto line = attribute_line(file.string());
    if (!line) return PortLock{file.string(), {}};
    const std::size_t first = line->find_first_not_of(' ');
    const std::optional<int> pid = int_of(first == std::string::npos ? "" : std::string_view(*line).substr(first));
    if (!pid || *pid <= 0 || !process_exists(*pid) || born_after(*pid, file, proc_root)) return std::nullopt;
    return PortLock{file.string(), process_holder(*pid, proc_root)};
}

// Made whole under a name of its own, then linked into place, so no reader
// ever finds a lock half written and two takers never both succeed.
int link_lock(const fs::path& folder, const fs::path& file) {
    // A name of each call's own: the threads of a fleet lock their ports at once.
    std::string made = (folder / "LTMP.XXXXXX").string();
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    ::fchmod(fd, 0644);  // others read whose it is
    const bool written = write_fully(fd, text);
    close_file(fd);
    const int error = !written ? EIO : ::link(made.c_str(), file.c_str()) == 0 ? 0 : errno;
    ::unlink(made.c_str());
    return error;
}

}  // namespace

std::string lock_name(const std::string& device_path) {
    std::error_code ec;
    const fs::path real = fs::canonical(device_path, ec);
    return "LCK.." + (ec ? fs::path(device_path) : real).filename().string();
}

std::optional<PortLock> live_lock(const std::string& name, const std::vector<std::string>& folders,
                                  const std::string& proc_root) {
    for (const fs::path& folder : distinct_folders(folders)) {
        auto lock = lock_in(folder / name, proc_root);
        if (lock && lock->holder.pid != ::getpid()) return lock;
    }
    return std::nullopt;
}

TakenLock take_lock(const std::string& name, const std::vector<std::string>& folders) {
    if (auto lock = live_lock(name, folders)) return {"", std::move(lock)};
    for (const fs::path& folder : distinct_folders(folders)) {
        const fs::path file = folder / name;
        // A stale lock is put aside once; one that comes back is someone's.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int error = link_lock(folder, file);
            if (error == 0) return {file.string(), std::nullopt};
            if (error != EEXIST) break;  // not writable here: the next folder
            auto lock = lock_in(file, "/proc");
            if (lock && lock->holder.pid == ::getpid()) return {};  // this process has it already
            if (lock) return {"", std::move(lock)};
            ::unlink(file.c_str());
        }
    }
    return {};
}

}  // namespace platform
