#include "core/serial.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/machine.h"

namespace core {
namespace {

// A size that is not a number selects the default.
int buffer_size(std::string_view text) {
    int value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size())
        return SerialPort::DEFAULT_BUFFER_SIZE;
    return value;
}

// Milliseconds n characters take on the line, rounded up.
std::int64_t line_ms(const platform::LineSettings& s, std::size_t n) {
    const std::int64_t bits = static_cast<std::int64_t>(n) * s.bits_per_char();
    return (bits * 1000 + s.baud - 1) / s.baud;
}

}  // namespace

std::int64_t SerialPort::now_ms() const {
    if (machine_) return machine_->now_ms();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int SerialPort::TP_OPEN(int port, std::string_view receive_size, std::string_view transmit_size,
                        int baud, int data_bits, std::string_view parity, int stop_bits) {
    const platform::LineSettings settings{baud, data_bits, parity.size() == 1 ? parity[0] : '?',
                                          stop_bits};
    if (!settings.valid()) return BAD_ARGUMENT;
    const auto path = platform::serial_port_path(port);
    if (!path) return NO_PORT;

    device_.close();
    port_ = 0;
    trace_.start_from_environment();
    const bool opened = device_.open(*path, settings);
    trace_.note("open port " + std::to_string(port) + " " + *path + " " + line_text(settings) +
                (opened ? "" : std::string(" failed: ") + std::strerror(device_.open_error())));
    if (!opened) return NO_PORT;
    port_ = port;
    receive_size_ = buffer_size(receive_size);
    transmit_size_ = buffer_size(transmit_size);
    line_idle_ms_ = now_ms();
    return 0;
}

void SerialPort::TP_CLEAROU(int port) {
    if (!is_open(port)) return;
    trace_.note("clear output");
    device_.discard_output();
    // Only the character on the wire, if any, still goes out.
    line_idle_ms_ = std::min(line_idle_ms_, now_ms() + line_ms(device_.settings(), 1));
}

int SerialPort::TP_SEND(int port, std::string_view bytes, int timeout_s) {
    if (!is_open(port)) return 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t sent = device_.write({data, bytes.size()}, std::max(timeout_s, 0) * 1000);
    trace_.sent(bytes.substr(0, sent), bytes.size());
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

void SerialPort::TP_CLEARIN(int port) {
    if (!is_open(port)) return;
    trace_.clearing_input(device_);
    device_.discard_input();
}

std::string SerialPort::TP_RECV(int port, int count, int timeout_s) {
    std::string got;
    if (!is_open(port) || count <= 0) return got;
    const std::int64_t deadline = now_ms() + platform::ticks_to_ms(timeout_ticks(timeout_s));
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
