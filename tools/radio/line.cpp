#include "tools/radio/line.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>

#include "core/data_file.h"
#include "platform/files.h"

namespace radio {

std::int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

Line::Line(int fd, Repeater& repeater, LineSetup setup)
    : fd_(fd), repeater_(repeater), setup_(std::move(setup)), start_us_(monotonic_us()) {
    last_activity_us_ = start_us_;
}

// 10 bits a character: start, 8 data, stop.
std::int64_t Line::char_us() const {
    const int speed = setup_.speed ? setup_.speed() : 0;
    return 10'000'000 / (speed > 0 ? speed : 300);
}

void Line::log(std::int64_t at_us, const char* what, int byte) {
    if (!setup_.log) return;
    const double ms = static_cast<double>(at_us - start_us_) / 1000.0;
    std::fprintf(setup_.log, "%10.3f %-4s %02X\n", ms, what, byte);
    std::fflush(setup_.log);
}

void Line::put(std::uint8_t byte, std::int64_t now, const char* what) {
    if (::write(fd_, &byte, 1) != 1) {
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
    std::uint8_t buf[256];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return;  // nothing more, or the program's end is closed
        last_activity_us_ = now;
        for (ssize_t i = 0; i < n; ++i) {
            // A byte written arrives a character time after the one before it.
            const std::int64_t at =
                setup_.pseudo_terminal ? std::max(now, last_arrival_us_) + char_us() : now;
            last_arrival_us_ = at;
            inbound_.push_back({at, buf[i]});
        }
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

int Line::run(int signal_fd) {
    bool seen_open = !setup_.pseudo_terminal;
    std::int64_t closed_since = -1;
    for (;;) {
        std::int64_t now = monotonic_us();
        read_input(now);
        send_due(now);

        // A pseudo-terminal master reports a hang-up for as long as no one
        // holds the slave, before the first open too.
        bool closed = false;
        if (setup_.pseudo_terminal) {
            pollfd p{fd_, POLLIN, 0};
            closed = ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
            if (!closed) {
                seen_open = true;
                closed_since = -1;
            } else if (seen_open) {
                if (closed_since < 0) closed_since = now;
                if (now - closed_since >= HANG_UP_GRACE_US && inbound_.empty() && outbound_.empty()) return 0;
            }
        }
        if (!closed) noise(now);

        std::int64_t wake = std::numeric_limits<std::int64_t>::max();
        if (!inbound_.empty()) wake = std::min(wake, inbound_.front().at_us);
        if (!outbound_.empty()) wake = std::min(wake, outbound_.front().at_us);
        if (const auto n = next_noise(); n && !closed) wake = std::min(wake, *n);
        if (closed) wake = std::min(wake, now + 20'000);  // the hang-up never clears by itself
        const bool forever = wake == std::numeric_limits<std::int64_t>::max();
        const std::int64_t wait_us = std::max<std::int64_t>(wake - now, 0);
        timespec ts{static_cast<time_t>(wait_us / 1'000'000), static_cast<long>(wait_us % 1'000'000) * 1000};
        pollfd fds[2] = {{signal_fd, POLLIN, 0}, {closed ? -1 : fd_, POLLIN, 0}};
        if (::ppoll(fds, 2, forever ? nullptr : &ts, nullptr) < 0 && errno != EINTR) return 1;
        if (fds[0].revents) return 0;
    }
}

}  // namespace radio
