#include "platform/output_without_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

// Where a reopen cannot give a description of our own, no write may be
// larger than the room poll promises: a pipe has room for PIPE_BUF bytes, a
// terminal for a few hundred.
constexpr std::size_t SMALL_WRITE = 256;

bool room_now(int fd) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
}

}  // namespace

OutputWithoutWait::OutputWithoutWait(int fd) : fd_(fd) {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct stat info{};
    if (::fstat(fd, &info) != 0) return;
    socket_ = S_ISSOCK(info.st_mode);
    // An ordinary file never keeps a writer waiting, and a second description
    // of it would write at an offset of its own.
    if (!S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) return;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    own_ = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own_ >= 0) fd_ = own_;
}

OutputWithoutWait::~OutputWithoutWait() {
    if (own_ >= 0) ::close(own_);
    if (wake_ >= 0) ::close(wake_);
}

std::size_t OutputWithoutWait::write_now(std::string_view bytes) {
    if (broken_ || bytes.empty()) return 0;
    long put;
    if (socket_) {
        do put = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        while (put < 0 && errno == EINTR);
    } else if (own_ < 0) {
        if (!room_now(fd_)) return 0;
        put = write_some(fd_, bytes.data(), std::min(bytes.size(), SMALL_WRITE));
    } else {
        put = write_some(fd_, bytes.data(), bytes.size());
    }
    if (put >= 0) return static_cast<std::size_t>(put);
    if (errno != EAGAIN && errno != EWOULDBLOCK) broken_ = true;
    return 0;
}

void OutputWithoutWait::write_all(std::string_view bytes) {
    while (!bytes.empty() && !broken_) {
        const std::size_t put = write_now(bytes);
        bytes.remove_prefix(put);
        if (put == 0 && !broken_) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, -1) > 0 && (p.revents & (POLLERR | POLLNVAL))) broken_ = true;
        }
    }
}

void OutputWithoutWait::wait(bool want_room) {
    pollfd p[2] = {{wake_, POLLIN, 0}, {fd_, POLLOUT, 0}};
    const nfds_t n = want_room && !broken_ ? 2 : 1;
    // Without an eventfd a wake-up is seen at the next look.
    constexpr int LOOK_MS = 50;
    if (::poll(p, n, wake_ >= 0 ? -1 : LOOK_MS) <= 0) return;
    if (n == 2 && (p[1].revents & (POLLERR | POLLNVAL))) broken_ = true;
    if (p[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake_, &count, sizeof count);
    }
}

void OutputWithoutWait::wake() {
    const std::uint64_t one = 1;
    // A counter that cannot overflow here: the write never fails on an open eventfd.
    [[maybe_unused]] const ssize_t put = ::write(wake_, &one, sizeof one);
}

}  // namespace platform
