/*
 * Reads the monotonic clock and waits on descriptors with ppoll, whose timespec keeps the
 * microseconds that poll's milliseconds would lose.
 */
#include "platform/descriptor_wait.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <vector>

namespace platform {

std::int64_t monotonic_us() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

bool wait_for_input(std::span<Watch> watches, std::int64_t timeout_us) {
    std::vector<pollfd> polled;
    polled.reserve(watches.size());
    for (const Watch& w : watches) polled.push_back({w.fd, POLLIN, 0});
    timespec ts{};
    // 2,500,000 us becomes 2 s and 500,000,000 ns.
    if (timeout_us >= 0) ts = {static_cast<time_t>(timeout_us / 1'000'000), static_cast<long>(timeout_us % 1'000'000) * 1000};
    const int n = ::ppoll(polled.data(), polled.size(), timeout_us < 0 ? nullptr : &ts, nullptr);
    // Both flags are rewritten on every call, so a timeout or a signal leaves them false.
    for (std::size_t i = 0; i < watches.size(); ++i) {
        watches[i].readable = n > 0 && (polled[i].revents & POLLIN);
        watches[i].hung_up = n > 0 && (polled[i].revents & (POLLHUP | POLLERR));
    }
    return n >= 0 || errno == EINTR;
}

}  // namespace platform
