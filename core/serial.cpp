#include "core/serial.h"

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/line_address.h"
#include "platform/machine.h"
#include "platform/serial_ports.h"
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

// A round trip longer than this is a dead line, not a slow one: its
// time-outs stop growing here.
constexpr std::int64_t ROUND_TRIP_CAP_MS = 2000;
// The wait for a quiet line before a request never lasts longer than this: a
// line that keeps talking goes to its exchange as it is.
constexpr std::int64_t QUIET_LIMIT_MS = 6000;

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
        const int fd = line_->fd();
        machine_->pump(deadline, false, for_input ? std::span<const int>(&fd, 1) : std::span<const int>());
        return;
    }
    const std::int64_t ms = deadline - now_ms();
    if (ms <= 0) return;
    if (for_input)
        line_->wait_readable(static_cast<int>(ms));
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
    remote_line_.close();
    port_ = 0;
    path_ = path;
    trace_.start_from_environment();
    line_ = platform::names_remote_line(path) ? static_cast<platform::Line*>(&remote_line_) : &device_;
    bool opened = false;
    if (!remote()) {
        opened = device_.open(path, settings);
        open_error_ = opened ? 0 : device_.open_error();
    } else if (const auto address = platform::line_address(path)) {
        opened = remote_line_.open(*address, settings);
        open_error_ = opened ? 0 : ECONNABORTED;
    } else {
        open_error_ = EINVAL;
    }
    trace_.note("open port " + std::to_string(port) + " " + platform::shown_text(path) + " " + line_text(settings) +
                (opened ? "" : " failed: " + (remote() ? open_failure() : platform::error_text(open_error_))));
    if (!opened) return NO_PORT;
    if (remote()) trace_.note("round trip " + std::to_string(line_->round_trip_ms()) + " ms");
    port_ = port;
    line_idle_ms_ = now_ms();
    last_heard_ms_ = line_idle_ms_;
    sent_.clear();
    held_.clear();
    echo_ = Echo::UNKNOWN;
    echo_due_.clear();
    answer_may_follow_ = false;
    late_until_ms_ = 0;
    return 0;
}

std::string SerialPort::open_failure() const {
    if (!remote()) return platform::open_failure_text(path_, open_error_);
    const auto address = platform::line_address(path_);
    if (!address) return path_ + ": not a line address (rfc2217://HOST:PORT or tcp://HOST:PORT)";
    return address->shown() + ": " + remote_line_.open_failure();
}

void SerialPort::TP_CLEAROU(int port) {
    if (!is_open(port)) return;
    trace_.note("clear output");
    line_->discard_output();
    sent_.clear();
    echo_due_.clear();
    // Only the character on the wire, if any, still goes out.
    line_idle_ms_ = std::min(line_idle_ms_, now_ms() + line_ms(line_->settings(), 1));
}

int SerialPort::TP_SEND(int port, std::string_view bytes, int timeout_s) {
    if (!is_open(port)) return 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t sent = line_->write({data, bytes.size()}, std::max(timeout_s, 0) * 1000);
    trace_.sent(bytes.substr(0, sent), bytes.size());
    sent_.append(bytes.substr(0, sent));
    if (remote()) {
        echo_due_.append(bytes.substr(0, sent));
        answer_may_follow_ = sent > 0;
    }
    line_idle_ms_ = std::max(now_ms(), line_idle_ms_) + line_ms(line_->settings(), sent);
    return static_cast<int>(sent);
}

void SerialPort::TP_FLUSH(int port) {
    if (!is_open(port)) return;
    const std::int64_t idle = line_idle_ms_;
    // A stuck adapter or peer must not hold the program for ever.
    const std::int64_t bound = std::max(now_ms(), idle) + 1000;
    const std::int64_t char_ms = line_ms(line_->settings(), 1);
    for (;;) {
        const std::int64_t now = now_ms();
        const bool queued = line_->output_queued() > 0;
        if ((!queued && now >= idle) || now >= bound) return;
        wait_until(queued ? std::min(now + char_ms, bound) : idle, false);
    }
}

std::string SerialPort::drain_input() {
    std::string input;
    std::uint8_t buf[256];
    while (input.size() < CLEAR_READ_LIMIT) {
        const int n = line_->read_available(buf, sizeof buf);
        if (n <= 0) break;
        input.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    line_->discard_input();
    return input;
}

std::int64_t SerialPort::round_trip_allowance() const {
    return std::min<std::int64_t>(line_->round_trip_ms(), ROUND_TRIP_CAP_MS);
}

std::string SerialPort::heard(std::string_view bytes, Heard how) {
    if (!bytes.empty()) last_heard_ms_ = now_ms();
    // The purge at the server may have taken the first part of an echo.
    if (how == Heard::AFTER_CUT && echo_ == Echo::YES && !bytes.empty()) {
        const auto lost = echo_due_.find(bytes.front());
        if (lost != std::string::npos) echo_due_.erase(0, lost);
    }
    const bool dropping = how == Heard::DROPPED;
    std::string rest;
    for (const char b : bytes) {
        if ((echo_ != Echo::NO || dropping) && !echo_due_.empty() && b == echo_due_.front()) {
            echo_ = Echo::YES;
            echo_due_.erase(0, 1);
            continue;
        }
        // Noise among dropped bytes tells nothing. Otherwise the first byte
        // heard after the request tells a cable that does not echo, and any
        // other byte ends the echoes due.
        if (dropping) continue;
        if (echo_ == Echo::UNKNOWN && !echo_due_.empty()) echo_ = Echo::NO;
        echo_due_.clear();
        rest += b;
    }
    return rest;
}

// Over the network the line's timing is not ours to read: what has come is
// all dropped, and the server purges what it still holds. Echoes dropped
// there still count as come.
void SerialPort::clear_remote_input() {
    std::string input = drain_input();
    input += remote_line_.take_dropped();
    remote_line_.take_cut();
    heard(input, Heard::DROPPED);
    trace_.cleared(input, {});
    sent_.clear();
    held_.clear();
}

void SerialPort::before_request(int port) {
    if (!remote() || port != port_) return;
    wait_until_quiet();
    if (remote_line_.lost()) {
        const bool again = remote_line_.reopen();
        trace_.note(std::string("connection lost; connect again") + (again ? "" : " failed: " + open_failure()));
        line_idle_ms_ = last_heard_ms_ = now_ms();
        echo_ = Echo::UNKNOWN;
    }
    echo_due_.clear();
    answer_may_follow_ = false;
}

void SerialPort::wait_until_quiet() {
    const std::int64_t rtt = round_trip_allowance();
    const std::int64_t quiet = 4 * line_ms(line_->settings(), 1) + rtt / 4;
    const std::int64_t start = now_ms();
    const std::int64_t limit = start + QUIET_LIMIT_MS;
    // After a send, its late answer can come until a round trip past the line's
    // idle time; after a read that timed out, until as late again.
    const std::int64_t earliest =
        std::max({start, answer_may_follow_ ? line_idle_ms_ + rtt : start, late_until_ms_});
    std::string dropped;
    std::uint8_t buf[256];
    for (;;) {
        int n;
        while ((n = line_->read_available(buf, sizeof buf)) > 0) {
            dropped.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
            last_heard_ms_ = now_ms();
        }
        const std::int64_t now = now_ms();
        if (n < 0 || now >= limit || (now >= earliest && now - last_heard_ms_ >= quiet)) break;
        wait_until(std::min(limit, std::max(earliest, last_heard_ms_ + quiet)), true);
    }
    if (!dropped.empty()) trace_.cleared(dropped, {});
    late_until_ms_ = 0;
}

void SerialPort::TP_CLEARIN(int port) {
    if (!is_open(port)) return;
    if (remote()) return clear_remote_input();
    const std::string input = held_ + drain_input();
    // At most one character comes in a character time: so many of the last
    // bytes can have come after the line went idle. Once anything was read
    // after the last send, its answer is in: nothing later is kept.
    const std::int64_t late = sent_.empty() ? 0 : now_ms() - line_idle_ms_;
    const std::int64_t char_ms = std::max<std::int64_t>(1, line_ms(line_->settings(), 1));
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
    // still waits its whole time-out. On a remote line it counts from when
    // the far line has sent our last byte and its answer can be back.
    const std::int64_t start = remote() ? std::max(now_ms(), line_idle_ms_ + round_trip_allowance()) : now_ms();
    const std::int64_t deadline = start + platform::ticks_to_ms(timeout_ticks(timeout_s)) + (machine_ ? 0 : 1);
    std::uint8_t buf[256];
    for (;;) {
        const std::size_t want = std::min<std::size_t>(sizeof buf, count - got.size());
        if (remote()) heard(remote_line_.take_dropped(), Heard::DROPPED);
        const int n = line_->read_available(buf, want);
        if (n < 0) {  // hung up: what arrived is all there is
            trace_.received(got, true);
            return got;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        if (remote()) got += heard(bytes, remote_line_.take_cut() ? Heard::AFTER_CUT : Heard::READ);
        else got.append(bytes);
        if (got.size() >= static_cast<std::size_t>(count) || now_ms() >= deadline) {
            // What did not come in time may yet come: as late again as the wait was long.
            if (remote() && got.size() < static_cast<std::size_t>(count)) late_until_ms_ = 2 * deadline - start;
            trace_.received(got, false);
            return got;
        }
        wait_until(deadline, true);
    }
}

}  // namespace core
