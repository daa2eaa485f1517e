#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/signals_held.h"
#include "platform/system_clock.h"

namespace platform {

namespace {

int flags_of(Access access) {
    switch (access) {
    case Access::READ: return O_RDONLY;
    case Access::WRITE: return O_WRONLY;
    case Access::READ_WRITE: return O_RDWR;
    }
    return O_RDONLY;
}

// A write past the file-size limit or into a pipe without a reader must fail
// as any write does: the signals that would end the program are ignored.
void quiet_write_failures() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        ::signal(SIGPIPE, SIG_IGN);
    });
}

// Opens without waiting (a FIFO's open would wait for its other end), then
// keeps the descriptor only for a file of an accepted kind, waiting as usual
// from then on.
int open_checked(const std::string& path, int flags, mode_t mode, bool (*accepted)(mode_t)) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return -1;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !accepted(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : NOT_ORDINARY;
        return -1;
    }
    if (S_ISREG(info.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ordinary(mode_t mode) { return S_ISREG(mode); }
bool ordinary_or_fifo(mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode); }

// The mode a new file gets: what the user's umask leaves of 0666.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new file beside path, created exclusively under a name nobody can guess
// (so no link planted beforehand is followed), holding bytes on the disk.
// Its name, or empty with errno set and created telling whether it was made.
std::string written_temporary(const std::string& path, std::string_view bytes, bool& created) {
    std::string temporary = directory_of(path) + "/." + base_of(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    created = fd >= 0;
    if (fd < 0) return {};
    bool ok = ::fchmod(fd, new_file_mode()) == 0 && write_fully(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (!close_file(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return temporary;
    ::unlink(temporary.c_str());
    errno = error;
    return {};
}

}  // namespace

int open_file(const std::string& path, Access access) { return open_checked(path, flags_of(access), 0, ordinary); }

int create_file(const std::string& path, bool read_only) {
    // Emptied only once it is known to be an ordinary file.
    const int fd = open_checked(path, O_RDWR | O_CREAT, read_only ? 0444 : 0666, ordinary);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int open_for_append(const std::string& path) {
    return open_checked(path, O_WRONLY | O_APPEND | O_CREAT, 0666, ordinary_or_fifo);
}

bool close_file(int fd) { return ::close(fd) == 0; }

long read_some(int fd, void* buffer, std::size_t size) {
    ssize_t got;
    do {
        got = ::read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

long read_fully(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const long got = read_some(fd, at + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

long write_some(int fd, const void* buffer, std::size_t size) {
    quiet_write_failures();
    ssize_t put;
    do {
        put = ::write(fd, buffer, size);
    } while (put < 0 && errno == EINTR);
    return put;
}

bool write_fully(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long put = write_some(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::size_t write_until(int fd, std::string_view bytes, std::int64_t deadline_ms) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long put = write_some(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN) break;
        const std::int64_t left = deadline_ms - monotonic_now_ms();
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    }
    return done;
}

std::int64_t seek(int fd, std::int64_t offset, int origin) {
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

bool name_exists(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> regular_files_here() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info{};
        if (::stat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

WholeFile write_whole_file(const std::string& path, std::string_view bytes, bool replace) {
    // A signal that ends the program waits until the temporary file has taken
    // path's place or is gone.
    const SignalsHeld held;
    bool created = false;
    const std::string temporary = written_temporary(path, bytes, created);
    if (temporary.empty()) return created ? WholeFile::NOT_WRITTEN : WholeFile::NOT_CREATED;
    // A hard link never replaces a name, so a file that appeared meanwhile is kept too.
    const int placed = replace ? ::rename(temporary.c_str(), path.c_str()) : ::link(temporary.c_str(), path.c_str());
    const int error = errno;
    if (placed != 0 || !replace) ::unlink(temporary.c_str());
    errno = error;
    return placed == 0 ? WholeFile::WRITTEN : WholeFile::NOT_WRITTEN;
}

void allow_open_files(std::size_t n) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= n) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? n : std::min<rlim_t>(n, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

std::string error_text(int error) { return error == NOT_ORDINARY ? "not an ordinary file" : std::strerror(error); }

}  // namespace platform
