/*
 * Keeps one TCP connection to a serial device server and turns its byte stream into reads and
 * writes of the line. Opening connects and, on a telnet line, sends the settings and checks the
 * server's answers before it succeeds. Received bytes go through take_in(), which decodes them,
 * replies to negotiation, hands answers to note() and appends the rest to data_, from where
 * read_available() serves the caller. The position cut_at_ points into data_, so code that removes
 * bytes from data_ while a cut is pending moves or clears it too. A dropped connection only sets
 * lost_; the descriptor stays until close().
 */
#include "platform/remote_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/descriptor_wait.h"
#include "platform/files.h"
#include "platform/system_clock.h"
#include "platform/tcp_connect.h"

namespace platform {
namespace {

namespace t = telnet;

// Name lookup and connect together; the line settings' answers as long again.
constexpr int CONNECT_LIMIT_MS = 5000;
constexpr int SETUP_LIMIT_MS = 5000;
// What one look at the socket takes in, and the most the line's bytes may
// pile up unread: a repeater sends 130 bytes an exchange.
constexpr std::size_t TAKE_LIMIT = 4096;
constexpr std::size_t HELD_LIMIT = 16384;

// The SET-* commands answered at set-up, by their index in the answer table.
constexpr std::uint8_t SET_FIRST = t::SET_BAUDRATE;
// These index set_answered_, set_value_ and the table of wanted values, so SET_LAST has to stay
// below their size of five.
constexpr std::uint8_t SET_LAST = t::SET_STOPSIZE;

// The value arrives most significant byte first: the bytes 0, 0, 37, 128 give 37 * 256 + 128 =
// 9600. No bytes give 0, and of more than four only the last four count.
std::uint32_t value_of(const std::vector<std::uint8_t>& v) {
    std::uint32_t n = 0;
    for (const std::uint8_t b : v) n = (n << 8) | b;
    return n;
}

}  // namespace

RemoteLine::~RemoteLine() { close(); }

bool RemoteLine::reopen() {
    if (open(address_, settings_)) return true;
    // A failed open() ends in close(), which cleared the flag.
    lost_ = true;  // still lost, until a connect succeeds
    return false;
}

void RemoteLine::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    lost_ = false;
}

bool RemoteLine::fail(const std::string& why) {
    failure_ = why;
    close();
    return false;
}

// reopen() passes the members address_ and settings_ themselves, so neither may be reset before
// the assignments below.
bool RemoteLine::open(const LineAddress& address, const LineSettings& settings) {
    close();
    address_ = address;
    settings_ = settings;
    failure_.clear();
    decoder_ = {};
    data_.clear();
    dropped_.clear();
    set_answered_ = {};
    purge_answers_ = false;
    cut_sent_us_ = -1;
    sample_count_ = 0;
    if (!connect_socket()) return false;
    if (telnet() && !set_up_line()) return false;
    return true;
}

bool RemoteLine::connect_socket() {
    Connection c = tcp_connect(address_, CONNECT_LIMIT_MS);
    if (c.fd < 0) return fail(c.failure);
    fd_ = c.fd;
    return true;
}

bool RemoteLine::set_up_line() {
    const std::int64_t start = monotonic_us();
    const std::int64_t deadline_ms = monotonic_now_ms() + SETUP_LIMIT_MS;
    const std::uint8_t purge[] = {t::PURGE_RECEIVE};
    // The purge at the end empties what the server holds of the line's
    // bytes; with the SET-* answers it gives the first round trips.
    const std::string setup = t::opening() +
                              t::line_setup(settings_.baud, settings_.data_bits, settings_.parity, settings_.stop_bits) +
                              t::modem_lines_on() + t::command(t::PURGE_DATA, purge);
    // One clock reading serves both, as the settings and the purge go out in one write; note()
    // takes its first two samples from these times.
    command_sent_us_ = start;
    cut_sent_us_ = start;
    if (!send_raw(setup, deadline_ms)) return fail("connection lost");
    const auto all_set = [this] {
        return std::all_of(set_answered_.begin() + SET_FIRST, set_answered_.begin() + SET_LAST + 1,
                           [](bool b) { return b; });
    };
    std::int64_t purge_deadline_ms = deadline_ms;
    // Every setting must be answered, but the purge may stay unanswered until its own deadline,
    // which starts out equal to the overall one.
    while (!(all_set() && (purge_answers_ || monotonic_now_ms() >= purge_deadline_ms))) {
        const std::int64_t left = std::min(deadline_ms, purge_deadline_ms) - monotonic_now_ms();
        if (left <= 0) break;
        wait_readable(static_cast<int>(left));
        take_in();
        // fail() closes the socket, so a set-up that goes wrong leaves no half-configured line
        // open.
        if (lost_) return fail("connection lost");
        // A server that does not answer purges gets one more round trip for it.
        if (all_set() && purge_deadline_ms == deadline_ms)
            purge_deadline_ms = monotonic_now_ms() + 2 * round_trip_ms() + 50;
    }
    if (!all_set()) {
        return fail(decoder_.com_port_agreed() ? "no answer to the line settings"
                                               : "the server does not speak RFC 2217 (COM-PORT-OPTION)");
    }
    // The leading 0 is a filler that makes each value's index equal its command number.
    const std::uint32_t want[] = {0, static_cast<std::uint32_t>(settings_.baud),
                                  static_cast<std::uint32_t>(settings_.data_bits), t::parity_code(settings_.parity),
                                  static_cast<std::uint32_t>(settings_.stop_bits)};
    for (std::uint8_t c = SET_FIRST; c <= SET_LAST; ++c) {
        // The answer carries the value the server really uses, so any difference means the setting
        // was not taken.
        if (set_value_[c] != want[c]) {
            return fail("the server refuses " + std::to_string(settings_.baud) + " " +
                        std::to_string(settings_.data_bits) + std::string(1, settings_.parity) +
                        std::to_string(settings_.stop_bits));
        }
    }
    // A purge answer that comes after set-up now finds no purge pending and marks no cut in the
    // caller's data.
    cut_sent_us_ = -1;
    cut_at_.reset();
    cut_passed_ = false;
    // The banner and the like are no one's answer.
    data_.clear();
    dropped_.clear();
    return true;
}

void RemoteLine::sample_round_trip(std::int64_t us) {
    // The samples form a ring: with eight slots, the ninth overwrites the first. Microseconds are
    // cut down to whole milliseconds, never below 0.
    samples_[sample_count_ % samples_.size()] = static_cast<int>(std::max<std::int64_t>(us / 1000, 0));
    ++sample_count_;
}

int RemoteLine::round_trip_ms() const {
    if (!telnet()) return std::max(measured_round_trip_ms(fd_), address_.latency_ms);
    // The longest of the recent ones: the line is only as quick as its slow moments.
    const std::size_t n = std::min(sample_count_, samples_.size());
    return n == 0 ? 0 : *std::max_element(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n));
}

void RemoteLine::note(const t::Answer& answer, std::int64_t now_us) {
    const std::uint8_t c = answer.command;
    if (c >= t::SERVER + SET_FIRST && c <= t::SERVER + SET_LAST) {
        const std::uint8_t i = c - t::SERVER;
        // Only the first answer to the baud rate is timed; a later one would measure from a
        // command long past.
        if (!set_answered_[i] && i == SET_FIRST) sample_round_trip(now_us - command_sent_us_);
        set_answered_[i] = true;
        set_value_[i] = value_of(answer.value);
    } else if (c == t::SERVER + t::PURGE_DATA && !answer.value.empty() && answer.value[0] == t::PURGE_RECEIVE) {
        purge_answers_ = true;
        if (cut_sent_us_ >= 0) sample_round_trip(now_us - cut_sent_us_);
        // Going back to -1 also tells take_in() that this answer was the one that marks the cut.
        cut_sent_us_ = -1;
    }
}

void RemoteLine::take_in() {
    if (fd_ < 0 || lost_) return;
    std::uint8_t buf[1024];
    std::size_t taken = 0;
    while (taken < TAKE_LIMIT) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Zero means the server closed its side. Bytes already in data_ stay readable.
        if (n <= 0) {
            lost_ = true;
            break;
        }
        taken += static_cast<std::size_t>(n);
        const std::int64_t now = monotonic_us();
        if (!telnet()) {
            data_.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
            continue;
        }
        t::Decoded d;
        decoder_.feed({buf, static_cast<std::size_t>(n)}, d);
        if (!d.reply.empty()) send_raw(d.reply, monotonic_now_ms() + 1000);
        // Answer positions count within this chunk's data, so the length held before it is added:
        // 10 bytes held and an answer at 3 put the cut at 13.
        const std::size_t base = data_.size();
        data_ += d.data;
        for (const t::Answer& a : d.answers) {
            const bool cutting = cut_sent_us_ >= 0;
            note(a, now);
            if (cutting && cut_sent_us_ < 0) cut_at_ = base + a.at;
        }
    }
    if (data_.size() > HELD_LIMIT) {
        const std::size_t gone = data_.size() - HELD_LIMIT;
        data_.erase(0, gone);
        // The cut moves with the bytes: with 616 dropped, a cut at 1000 becomes 384, and one at
        // 500 becomes 0.
        if (cut_at_) cut_at_ = *cut_at_ > gone ? *cut_at_ - gone : 0;
    }
}

bool RemoteLine::send_raw(std::string_view bytes, std::int64_t deadline_ms) {
    if (fd_ < 0 || lost_) return false;
    const bool all = write_until(fd_, bytes, deadline_ms) == bytes.size();
    // Running out of time leaves the line open; any other error marks it lost.
    if (!all && errno != EAGAIN) lost_ = true;
    return all;
}

void RemoteLine::discard_output() {
    if (!telnet() || !is_open()) return;
    const std::uint8_t purge[] = {t::PURGE_TRANSMIT};
    send_raw(t::command(t::PURGE_DATA, purge), monotonic_now_ms() + 1000);
}

void RemoteLine::discard_input() {
    if (!is_open()) return;
    // What already waits in the socket is taken first, so that it lands in dropped_ and not in a
    // later read.
    take_in();
    dropped_ += data_;
    data_.clear();
    cut_at_.reset();
    if (!telnet()) return;
    const std::uint8_t purge[] = {t::PURGE_RECEIVE};
    const std::int64_t now = monotonic_us();
    // The time was read before sending, so the sample covers the whole trip; a purge that did not
    // go out awaits no answer.
    if (send_raw(t::command(t::PURGE_DATA, purge), monotonic_now_ms() + 1000)) cut_sent_us_ = now;
}

bool RemoteLine::take_cut() {
    const bool passed = cut_passed_;
    cut_passed_ = false;
    return passed;
}

std::string RemoteLine::take_dropped() {
    std::string d;
    d.swap(dropped_);
    return d;
}

std::size_t RemoteLine::write(std::span<const std::uint8_t> bytes, int timeout_ms) {
    if (!is_open()) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string wire = telnet() ? t::escaped(text) : std::string(text);
    const std::size_t put = write_until(fd_, wire, monotonic_now_ms() + timeout_ms);
    if (put < wire.size() && errno != EAGAIN) lost_ = true;
    if (put == wire.size()) return bytes.size();
    // Count the line's bytes whose whole wire form went.
    std::size_t wire_at = 0, count = 0;
    for (const std::uint8_t b : bytes) {
        // An IAC byte travels doubled. For 0x41, IAC, 0x42 the wire form is four bytes; if three
        // went, the sums 1 and 3 fit and 4 does not, so two are counted.
        wire_at += (telnet() && b == t::IAC) ? 2 : 1;
        if (wire_at > put) break;
        ++count;
    }
    return count;
}

int RemoteLine::read_available(std::uint8_t* out, std::size_t max) {
    take_in();
    // With 12 bytes held and the cut at 5, one read returns at most 5; once those are gone the cut
    // is 0, and the next read sets the flag and may return the other 7.
    if (cut_at_ == 0u) {
        cut_at_.reset();
        cut_passed_ = true;
    }
    // A read never spans the cut, so the caller learns which side its bytes are on.
    const std::size_t n = std::min({max, data_.size(), cut_at_.value_or(data_.size())});
    std::memcpy(out, data_.data(), n);
    data_.erase(0, n);
    if (cut_at_) *cut_at_ -= n;
    // The loss is reported only after the bytes that came before it have been read.
    if (n == 0 && lost_) return -1;
    return static_cast<int>(n);
}

void RemoteLine::wait_readable(int timeout_ms) const {
    // Bytes already in data_ would not make the socket readable, so waiting on it could delay
    // them. A negative timeout returns too, as poll would wait without end.
    if (fd_ < 0 || timeout_ms <= 0 || !data_.empty()) return;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, timeout_ms);
}

}  // namespace platform
