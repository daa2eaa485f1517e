// The faces of the machine that the backends implement: the display with its
// input, and the clocks.
#pragma once
#include <cstdint>
#include <ctime>
#include <span>
#include <vector>

#include "platform/cells.h"
#include "platform/events.h"

namespace platform {

class Terminal {
public:
    virtual ~Terminal() = default;

    virtual bool color() const = 0;  // false: the monochrome display
    virtual bool mouse() const = 0;  // the terminal reports the mouse

    // Bring the display up to date with the buffer; writes only changed cells,
    // nothing at all when no cell changed.
    virtual void flush(const TextBuffer& buffer) = 0;

    // Waits at most timeout_ms (0: just look) for terminal input or for one of
    // fds to become readable. Decoded input is appended to events, the readable
    // descriptors of fds to ready.
    virtual void wait(int timeout_ms, std::span<const int> fds,
                      std::vector<InputEvent>& events, std::vector<int>& ready) = 0;

    // Starts a tone of hz (console tone where the terminal allows it, else the
    // bell); the caller waits out its length.
    virtual void tone(int hz, int ms) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t monotonic_ms() const = 0;     // for time-outs and delays
    virtual std::int64_t ms_since_midnight() const = 0; // local wall time of day
    virtual std::tm local_date() const = 0;            // today's date, local
};

}  // namespace platform
