// qbt610-radio's repeater and line inside the test's own process, on the
// headless console's fake clock. The console serves the line at each of its
// waits and wakes when the line's next byte falls due, so the seconds of a
// transfer pass at once while every byte still goes one character time after
// the one before it, and the program's time-outs run out as on a cable.
// On Linux a read or poll of a pseudo-terminal sees what the other end wrote
// before it, so nothing here waits in real time.
#pragma once
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/serial_device.h"
#include "tools/radio/cable.h"
#include "tools/radio/line.h"
#include "tools/radio/line_clock.h"
#include "tools/radio/options.h"
#include "tools/radio/repeater.h"
#include "tools/radio/station.h"

namespace support {

// The line's clock read from the console's; a wait on it moves the fake
// clock on to its end unless a descriptor is ready already.
class HeadlessLineClock : public radio::LineClock {
public:
    explicit HeadlessLineClock(platform::Headless& term) : term_(term) {}
    std::int64_t now_us() const override { return term_.monotonic_ms() * 1000; }
    bool wait_until(std::span<platform::Watch> watches, std::optional<std::int64_t> at_us) override {
        bool ready = false;
        for (platform::Watch& w : watches) {
            pollfd p{w.fd, POLLIN, 0};
            if (w.fd < 0 || ::poll(&p, 1, 0) <= 0) continue;
            w.readable = p.revents & POLLIN;
            w.hung_up = p.revents & POLLHUP;
            ready = true;
        }
        if (!ready && at_us) term_.advance(std::max<std::int64_t>(ms_at(*at_us) - term_.monotonic_ms(), 0));
        return true;
    }
    // The first fake millisecond at or after at_us.
    static std::int64_t ms_at(std::int64_t at_us) { return (at_us + 999) / 1000; }

private:
    platform::Headless& term_;
};

// The repeater as qbt610-radio would be with these options, on a
// pseudo-terminal of its own.
class EmulatedLine {
public:
    EmulatedLine(platform::Headless& term, const std::vector<std::string>& options) : clock_(term) {
        const std::vector<std::string_view> words(options.begin(), options.end());
        std::string error;
        const auto o = radio::parse_options(words, error);
        core::Image image;
        if (!o || !radio::load_image(o->image_path, image, error)) throw std::runtime_error(error);
        if (!o->log_path.empty() && !(log_ = std::fopen(o->log_path.c_str(), "w")))
            throw std::runtime_error("cannot write " + o->log_path);
        if (!pty_.open()) throw std::runtime_error("no pseudo-terminal");
        cable_.emplace(pty_);
        repeater_.emplace(radio::repeater_of(*o, image));
        line_.emplace(*cable_, *repeater_, clock_, radio::line_setup_of(*o, log_));
    }
    ~EmulatedLine() {
        if (log_) std::fclose(log_);
    }
    EmulatedLine(const EmulatedLine&) = delete;
    EmulatedLine& operator=(const EmulatedLine&) = delete;

    // The program's end.
    const std::string& path() const { return pty_.slave_path(); }
    radio::Wake serve() {
        radio::Wake wake;
        line_->serve(wake);
        return wake;
    }
    radio::Line& line() { return *line_; }
    HeadlessLineClock& clock() { return clock_; }
    int fd() const { return pty_.fd(); }

private:
    HeadlessLineClock clock_;
    platform::PseudoTerminal pty_;
    std::optional<radio::PseudoTerminalCable> cable_;  // made once the pair is open
    std::optional<radio::Repeater> repeater_;
    std::optional<radio::Line> line_;
    std::FILE* log_ = nullptr;
};

// The times, in the log of --log, of the bytes that went one way ("in",
// "out"), in order.
inline std::vector<double> logged_ms(const std::string& log_path, const std::string& way) {
    std::ifstream log(log_path);
    std::vector<double> at;
    double ms;
    std::string what, byte;
    while (log >> ms >> what >> byte)
        if (what == way) at.push_back(ms);
    return at;
}

// A character at 300 bit/s, 10 bits, in the log's milliseconds.
constexpr double CHAR_MS = 10'000.0 / 300;

// The program's console, serving an emulated line at every wait.
class LineTerminal : public platform::Headless {
public:
    using Headless::Headless;
    EmulatedLine* line = nullptr;
    // Runs at every wait, before anything is delivered: a test may script a
    // key for what the screen shows.
    std::function<void()> on_wait;

    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        if (on_wait) on_wait();
        const std::int64_t end = monotonic_ms() + std::max(timeout_ms, 0);
        for (;;) {
            std::int64_t until = end;
            if (line) {
                if (const auto at = line->serve().at_us) until = std::min(until, HeadlessLineClock::ms_at(*at));
            }
            Headless::wait(static_cast<int>(until - monotonic_ms()), fds, events, ready);
            if (!events.empty() || !ready.empty() || monotonic_ms() >= end) return;
        }
    }
};

}  // namespace support
