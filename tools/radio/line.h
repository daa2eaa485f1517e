// The repeater on its line: bytes arrive at the pace of the line, the
// repeater acts on each when it arrives, and its own bytes go out one
// character time apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <random>
#include <string>

#include "tools/radio/cable.h"
#include "tools/radio/line_clock.h"
#include "tools/radio/repeater.h"

namespace radio {

struct LineSetup {
    bool echo = false;
    bool noise = false;
    // The line ends once the program's end has closed, after it had been
    // open; else the repeater stays on the line, as a powered one does with
    // the cable unplugged, until a signal ends it.
    bool once = false;
    std::string image_path;  // every image received is saved here; empty: kept in memory only
    std::FILE* log = nullptr;
};

// The program's end may close and open again at once (a port change): with
// once, only a close that lasts this long ends the line.
constexpr std::int64_t HANG_UP_GRACE_US = 500'000;
// A hung-up end that cannot show its next open is looked at this often.
constexpr std::int64_t CLOSED_LOOK_US = 20'000;
// Bytes read from the program ahead of their arrival, at most: the rest of a
// flood waits in the kernel, whose full queue holds the writer back as a real
// line's transmitter does, and the emulator's memory stays flat.
constexpr std::size_t INBOUND_LIMIT = 256;
// Noise starts once the line has been quiet this long.
constexpr std::int64_t NOISE_QUIET_US = 500'000;

// When the line wants to be served again.
struct Wake {
    std::optional<std::int64_t> at_us;  // something falls due then; none: nothing will
    bool on_input = true;               // bytes from the program wake it too
    bool on_open = false;               // so does an open of the program's end
};

class Line {
public:
    Line(Cable& cable, Repeater& repeater, LineClock& clock, LineSetup setup);

    // Serves the line until signal_fd becomes readable or, with once, the
    // program's end has gone; the exit status.
    int run(int signal_fd);
    // One look at the line at the clock's time: what has come is read, what
    // is due is done. The exit status once the line has ended; else wake
    // says when to look again.
    std::optional<int> serve(Wake& wake);

private:
    struct Timed {
        std::int64_t at_us;
        std::uint8_t byte;
    };
    std::int64_t char_us() const;
    void read_input(std::int64_t now);
    void hang_up(std::int64_t now);
    void arrive(const Timed& in);
    void send_due(std::int64_t now);
    std::optional<std::int64_t> next_noise() const;  // when, if the line stays quiet
    void noise(std::int64_t now);
    void put(std::uint8_t byte, std::int64_t now, const char* what);
    void log(std::int64_t at_us, const char* what, int byte);
    void save(const core::Image& image);

    Cable& cable_;
    Repeater& repeater_;
    LineClock& clock_;
    LineSetup setup_;
    std::deque<Timed> inbound_;   // read, not yet arrived
    std::deque<Timed> outbound_;  // to be written when due
    std::int64_t start_us_;
    std::int64_t last_arrival_us_ = 0;
    std::int64_t out_free_us_ = 0;  // when the repeater's last byte has left
    std::int64_t last_activity_us_ = 0;
    std::int64_t next_noise_us_ = 0;
    bool seen_open_ = false;
    bool hung_up_ = false;  // the last wait saw the cable hang up
    std::int64_t closed_since_us_ = -1;
    std::mt19937 random_{610};
};

}  // namespace radio
