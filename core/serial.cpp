#include "core/serial.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/shown_text.h"
#include "platform/system_clock.h"

namespace core {
namespace {

// A clear this close to the line's idle time is on time: it keeps nothing. No
// answer comes sooner than one character after the idle time anyway, and on a
// fast line a few milliseconds of waking up are many characters.
constexpr std::int64_t ON_TIME_MS = 20;

// A clear never reads more than this: a line that keeps talking must not hold it.
constexpr std::size_t CLEAR_READ_LIMIT = 4096;

// input without a first part that is the end of what was sent: our own echo.
std::string without_echo(std::string input, std::string_view sent) {
    for (std::size_t n = std::min(input.size(), sent.size()); n > 0; --n)
        if (std::string_view(input).substr(0, n) == sent.substr(sent.size() - n)) return input.substr(n);
    return input;
}

// Milliseconds n characters take on the line, rounded up.
std::int64_t line_ms(const platform::LineSettings& s, std::size_t n) {
    const std::int64_t bits = static_cast<std::int64_t>(n) * s.bits_per_char();
    return (bits * 1000 + s.baud - 1) / s.baud;
}

}  // namespace

std::int64_t SerialPort::now_ms() const {
    return machine_ ? machine_->now_ms() : platform::monotonic_now_ms();
}

void SerialPort::wait_until(std::int64_t deadline, bool for_input) {
    if (machine_) {
        const int fd = device_.fd();
        machine_->pump(deadline, false, for_input ? std::span<const int>(&fd, 1) : std::span<const int>());
        return;
    }
    const std::int64_t ms = deadline - now_ms();
    if (ms <= 0) return;
    if (for_input)
        device_.wait_readable(static_cast<int>(ms));
    else
        platform::sleep_ms(ms);
}

int SerialPort::TP_OPEN(int port, std::string_view /*receive_size*/, std::string_view /*transmit_size*/,
                        int baud, int data_bits, std::string_view parity, int stop_bits) {
    const platform::LineSettings settings{baud, data_bits, parity.size() == 1 ? parity[0] : '?',
                                          stop_bits};
    if (!settings.valid()) return BAD_ARGUMENT;
    const auto path = platform::serial_port_path(port);
    if (!path) return NO_PORT;
    return open_device(port, *path, baud, data_bits, parity, stop_bits);
}

int SerialPort::open_device(int port, const std::string& path, int baud, int data_bits, std::string_view parity,
                            int stop_bits) {
    const platform::LineSettings settings{baud, data_bits, parity.size() == 1 ? parity[0] : '?',
                                          stop_bits};
    if (!settings.valid()) return BAD_ARGUMENT;
    device_.close();
    port_ = 0;
    path_ = path;
    trace_.start_from_environment();
    const bool opened = device_.open(path, settings);
    open_error_ = opened ? 0 : device_.open_error();
    trace_.note("open port " + std::to_string(port) + " " + platform::shown_text(path) + " " + line_text(settings) +
                (opened ? "" : " failed: " + platform::error_text(open_error_)));
    if (!opened) return NO_PORT;
    port_ = port;
    line_idle_ms_ = now_ms();
    sent_.clear();
    held_.clear();
    return 0;
}

void SerialPort::TP_CLEAROU(int port) {
    if (!is_open(port)) return;
    trace_.note("clear output");
    device_.discard_output();
    sent_.clear();
    // Only the character on the wire, if any, still goes out.
    line_idle_ms_ = std::min(line_idle_ms_, now_ms() + line_ms(device_.settings(), 1));
}

int SerialPort::TP_SEND(int port, std::string_view bytes, int timeout_s) {
    if (!is_open(port)) return 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t sent = device_.write({data, bytes.size()}, std::max(timeout_s, 0) * 1000);
    trace_.sent(bytes.substr(0, sent), bytes.size());
    sent_.append(bytes.substr(0, sent));
    line_idle_ms_ = std::max(now_ms(), line_idle_ms_) + line_ms(device_.settings(), sent);
    return static_cast<int>(sent);
}

void SerialPort::TP_FLUSH(int port) {
    if (!is_open(port)) return;
    const std::int64_t idle = line_idle_ms_;
    // A stuck adapter or peer must not hold the program for ever.
    const std::int64_t bound = std::max(now_ms(), idle) + 1000;
    const std::int64_t char_ms = line_ms(device_.settings(), 1);
    for (;;) {
        const std::int64_t now = now_ms();
        const bool queued = device_.output_queued() > 0;
        if ((!queued && now >= idle) || now >= bound) return;
        wait_until(queued ? std::min(now + char_ms, bound) : idle, false);
    }
}

std::string SerialPort::drain_input() {
    std::string input;
    std::uint8_t buf[256];
    while (input.size() < CLEAR_READ_LIMIT) {
        const int n = device_.read_available(buf, sizeof buf);
        if (n <= 0) break;
        input.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    device_.discard_input();
    return input;
}

void SerialPort::TP_CLEARIN(int port) {
    if (!is_open(port)) return;
    const std::string input = held_ + drain_input();
    // At most one character comes in a character time: so many of the last
    // bytes can have come after the line went idle. Once anything was read
    // after the last send, its answer is in: nothing later is kept.
    const std::int64_t late = sent_.empty() ? 0 : now_ms() - line_idle_ms_;
    const std::int64_t char_ms = std::max<std::int64_t>(1, line_ms(device_.settings(), 1));
    const std::int64_t count = late < std::max(char_ms, ON_TIME_MS) ? 0 : late / char_ms;
    const auto after = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(input.size())));
    held_ = without_echo(input.substr(input.size() - after), sent_);
    trace_.cleared(std::string_view(input).substr(0, input.size() - held_.size()), held_);
    sent_.clear();
}

std::string SerialPort::TP_RECV(int port, int count, int timeout_s) {
    std::string got;
    if (!is_open(port) || count <= 0) return got;
    got = held_.substr(0, static_cast<std::size_t>(count));
    held_.erase(0, got.size());
    sent_.clear();
    // The plain clock counts whole milliseconds: a call begun late in one
    // still waits its whole time-out.
    const std::int64_t deadline = now_ms() + platform::ticks_to_ms(timeout_ticks(timeout_s)) + (machine_ ? 0 : 1);
    std::uint8_t buf[256];
    for (;;) {
        const std::size_t want = std::min<std::size_t>(sizeof buf, count - got.size());
        const int n = device_.read_available(buf, want);
        if (n < 0) {  // hung up: what arrived is all there is
            trace_.received(got, true);
            return got;
        }
        got.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        if (got.size() >= static_cast<std::size_t>(count) || now_ms() >= deadline) {
            trace_.received(got, false);
            return got;
        }
        wait_until(deadline, true);
    }
}

}  // namespace core
