#include "tools/radio/line.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/data_file.h"
#include "core/protocol.h"
#include "platform/files.h"

namespace radio {

Line::Line(Cable& cable, Repeater& repeater, LineClock& clock, LineSetup setup)
    : cable_(cable), repeater_(repeater), clock_(clock), setup_(std::move(setup)), start_us_(clock.now_us()) {
    last_activity_us_ = start_us_;
}

// 10 bits a character: start, 8 data, stop.
std::int64_t Line::char_us() const {
    const int speed = cable_.speed();
    return 10'000'000 / (speed > 0 ? speed : core::protocol::BAUD);
}

void Line::log(std::int64_t at_us, const char* what, int byte) {
    if (!setup_.log) return;
    const double ms = static_cast<double>(at_us - start_us_) / 1000.0;
    std::fprintf(setup_.log, "%10.3f %-4s %02X\n", ms, what, byte);
    std::fflush(setup_.log);
}

void Line::put(std::uint8_t byte, std::int64_t now, const char* what) {
    if (!cable_.write(byte)) {
        log(now, "lost", byte);
        return;
    }
    log(now, what, byte);
}

void Line::save(const core::Image& image) {
    if (setup_.image_path.empty()) return;
    if (!core::store_image(setup_.image_path, image, true))
        std::fprintf(stderr, "qbt610-radio: %s: cannot write: %s\n", setup_.image_path.c_str(),
                     platform::error_text(errno).c_str());
}

void Line::read_input(std::int64_t now) {
    std::uint8_t buf[INBOUND_LIMIT];
    while (inbound_.size() < INBOUND_LIMIT) {
        const std::size_t n = cable_.read(buf, INBOUND_LIMIT - inbound_.size());
        if (n == 0) return;  // nothing more, or the program's end is closed
        last_activity_us_ = now;
        for (std::size_t i = 0; i < n; ++i) {
            // A byte written arrives a character time after the one before it.
            const std::int64_t at = cable_.paced() ? now : std::max(now, last_arrival_us_) + char_us();
            last_arrival_us_ = at;
            inbound_.push_back({at, buf[i]});
        }
    }
}

// What a client left on the line goes with it, so the next one is answered
// at once: its bytes not yet arrived, the rest of its flood still in the
// kernel, the answers it never read, an exchange it left half way.
void Line::hang_up(std::int64_t now) {
    std::size_t dropped = inbound_.size() + outbound_.size();
    std::uint8_t buf[INBOUND_LIMIT];
    for (std::size_t n; (n = cable_.read(buf, sizeof buf)) != 0;) dropped += n;
    inbound_.clear();
    outbound_.clear();
    // The line is free now, not when the dropped bytes would have passed.
    last_arrival_us_ = 0;
    out_free_us_ = 0;
    repeater_.hang_up();
    if (dropped > 0 && setup_.log) {
        std::fprintf(setup_.log, "%10.3f drop %zu bytes\n", static_cast<double>(now - start_us_) / 1000.0, dropped);
        std::fflush(setup_.log);
    }
}

void Line::arrive(const Timed& in) {
    log(in.at_us, "in", in.byte);
    last_activity_us_ = in.at_us;
    if (setup_.echo) put(in.byte, in.at_us, "echo");
    const Answer answer = repeater_.on_byte(in.byte, in.at_us / 1000);
    std::int64_t t = in.at_us;
    for (const Burst& burst : answer.bursts) {
        t = std::max(t, out_free_us_) + std::int64_t{burst.pause_ms} * 1000;
        for (std::uint8_t b : burst.bytes) {
            // Each byte is written when its last bit reaches the program.
            out_free_us_ = std::max(out_free_us_, t) + char_us();
            outbound_.push_back({out_free_us_, b});
            t = out_free_us_;
        }
    }
    if (answer.received) save(*answer.received);
}

void Line::send_due(std::int64_t now) {
    // Arrivals and our own bytes in the order of their times.
    for (;;) {
        const bool in = !inbound_.empty() && inbound_.front().at_us <= now;
        const bool out = !outbound_.empty() && outbound_.front().at_us <= now;
        if (!in && !out) return;
        if (in && (!out || inbound_.front().at_us <= outbound_.front().at_us)) {
            const Timed t = inbound_.front();
            inbound_.pop_front();
            arrive(t);
        } else {
            const Timed t = outbound_.front();
            outbound_.pop_front();
            last_activity_us_ = now;
            put(t.byte, now, "out");
        }
    }
}

std::optional<std::int64_t> Line::next_noise() const {
    if (!setup_.noise || !repeater_.idle() || !inbound_.empty() || !outbound_.empty()) return std::nullopt;
    return std::max(next_noise_us_, last_activity_us_ + NOISE_QUIET_US);
}

void Line::noise(std::int64_t now) {
    const auto due = next_noise();
    if (!due || now < *due) return;
    put(static_cast<std::uint8_t>(random_() & 0xFF), now, "noise");
    next_noise_us_ = now + 100'000 + static_cast<std::int64_t>(random_() % 300'000);
}

std::optional<int> Line::serve(Wake& wake) {
    const std::int64_t now = clock_.now_us();
    // A pseudo-terminal master reports a hang-up for as long as no one
    // holds the slave once it has been held (on some kernels before the
    // first open too).
    const bool closed = cable_.program_closed();
    if (closed) {
        hang_up(now);
        if (setup_.once && seen_open_) {
            if (closed_since_us_ < 0) closed_since_us_ = now;
            if (now - closed_since_us_ >= HANG_UP_GRACE_US) return 0;
        }
    } else {
        read_input(now);
        send_due(now);
        seen_open_ = true;
        closed_since_us_ = -1;
        noise(now);
    }

    std::int64_t at = std::numeric_limits<std::int64_t>::max();
    if (!inbound_.empty()) at = std::min(at, inbound_.front().at_us);
    if (!outbound_.empty()) at = std::min(at, outbound_.front().at_us);
    if (const auto n = next_noise(); n && !closed) at = std::min(at, *n);
    if (closed && setup_.once && seen_open_) at = std::min(at, closed_since_us_ + HANG_UP_GRACE_US);
    // A hang-up never clears by itself, so the cable is not waited on for
    // input: a closed end sleeps until its next open where the cable shows
    // opens, and is looked at again later where it does not.
    const bool gone = closed || hung_up_;
    wake.on_open = closed && cable_.opens_fd() >= 0;
    if (gone && !wake.on_open) at = std::min(at, now + CLOSED_LOOK_US);
    wake.at_us = at == std::numeric_limits<std::int64_t>::max() ? std::nullopt : std::optional(at);
    // A full backlog reads no more until its first byte has arrived.
    wake.on_input = !gone && inbound_.size() < INBOUND_LIMIT;
    return std::nullopt;
}

int Line::run(int signal_fd) {
    for (;;) {
        Wake wake;
        if (const auto end = serve(wake)) return *end;
        std::array<platform::Watch, 3> watches{{{.fd = signal_fd},
                                                {.fd = wake.on_input ? cable_.fd() : -1},
                                                {.fd = wake.on_open ? cable_.opens_fd() : -1}}};
        if (!clock_.wait_until(watches, wake.at_us)) return 1;
        if (watches[0].readable) return 0;
        hung_up_ = watches[1].hung_up && !watches[1].readable;
        // Let go before the next serve looks at the end, so an open after
        // that look still wakes the next wait.
        if (watches[2].readable) cable_.forget_opens();
    }
}

}  // namespace radio
