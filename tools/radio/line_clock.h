// The time the line keeps: the machine's monotonic clock in the emulator, a
// fake one in the program's tests, where the seconds of a transfer pass at once.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "platform/descriptor_wait.h"

namespace radio {

class LineClock {
public:
    virtual ~LineClock() = default;
    virtual std::int64_t now_us() const = 0;
    // Until one of watches is readable or hung up, or the clock has reached
    // at_us (none: no end). False when the wait itself failed.
    virtual bool wait_until(std::span<platform::Watch> watches, std::optional<std::int64_t> at_us) = 0;
};

class MonotonicClock : public LineClock {
public:
    std::int64_t now_us() const override { return platform::monotonic_us(); }
    bool wait_until(std::span<platform::Watch> watches, std::optional<std::int64_t> at_us) override {
        const std::int64_t left = at_us ? *at_us - now_us() : -1;
        return platform::wait_for_input(watches, at_us ? (left > 0 ? left : 0) : -1);
    }
};

}  // namespace radio
