#include "platform/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

OpenWatch::OpenWatch(const std::string& path) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    if (path.empty() || ::inotify_add_watch(fd, path.c_str(), IN_OPEN) < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

OpenWatch::~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void OpenWatch::forget() {
    if (fd_ < 0) return;
    // Events are taken whole or not at all, so any buffer of this size drains the queue.
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace platform
