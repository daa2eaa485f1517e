// Waiting on several descriptors at once, to the microsecond, on the
// monotonic clock: a line modelled at its speed times every character.
#pragma once
#include <cstdint>
#include <span>

namespace platform {

// Microseconds on the monotonic clock, from an arbitrary start.
std::int64_t monotonic_us();

struct Watch {
    int fd = -1;             // negative: left out of the wait
    bool readable = false;   // set by the wait: input has come
    bool hung_up = false;    // set by the wait: the other end has gone
};

// Waits at most timeout_us (negative: without end) until one of watches is
// readable or hung up; a signal ends the wait early. False when the wait
// itself failed.
bool wait_for_input(std::span<Watch> watches, std::int64_t timeout_us);

}  // namespace platform
