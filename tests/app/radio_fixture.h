// The program with a repeater on the other end of a real pseudo-terminal.
//
// ScriptedPeer plays the repeater inside the test's own thread: every wait of
// the program serves it, on the program's fake clock. It models the line as
// the repeater emulator does (a byte arrives one character time after the one
// before it, answers go out one character time apart), so the program's
// flushes and input discards meet the answers exactly as on a cable, and a
// Send takes its true fake time without taking it in real time. The kernel
// passes pty bytes on asynchronously, so each serve looks at the line for a
// few real milliseconds and waits until what it wrote can be read: without
// that, the fake clock could run a one-second read out before a byte crossed.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image.h"
#include "core/protocol.h"
#include "core/session.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "screens/port.h"
#include "screens/radio.h"
#include "tests/support/pty_pair.h"
#include "tests/support/radio_rig.h"
#include "ui/ui.h"

namespace apptest {

using support::bytes_of;
using support::CHECKSUM_ERROR;
using support::COMPLETE;
using support::image_of;
using support::NOT_RESPONDING;
using support::TIMEOUT;
template <class Terminal>
using RadioFixture = support::RadioRig<Terminal>;

// A character at 300 bit/s, 10 bits, rounded up as the port rounds its flush.
constexpr std::int64_t CHAR_MS = 34;
constexpr std::int64_t PEER_ANSWER_MS = 20;
constexpr char ACK = static_cast<char>(core::protocol::ACK);

class ScriptedPeer {
public:
    // What to send once the n-th byte from the program has arrived, given all
    // that has arrived so far.
    using Answer = std::function<std::string(const std::string& received)>;

    void on(std::size_t n, Answer answer) { answers_[n] = std::move(answer); }
    void on(std::size_t n, std::string bytes) {
        on(n, [bytes](const std::string&) { return bytes; });
    }

    const std::string& path() const { return pty_.path; }
    const std::string& received() const { return received_; }
    const std::vector<std::int64_t>& arrivals() const { return arrivals_; }
    // Called with the count each time bytes have arrived.
    std::function<void(std::size_t)> on_arrival;

    // waiting: the program waits for the line.
    void serve(std::int64_t now, bool waiting) {
        take_input(now, waiting || now - last_activity_ < QUIET_MS);
        send_due(now);
    }

private:
    void take_input(std::int64_t now, bool look) {
        pollfd p{pty_.master, POLLIN, 0};
        ::poll(&p, 1, look ? LOOK_MS : 0);
        char buf[256];
        ssize_t n;
        while ((n = ::read(pty_.master, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                last_arrival_ = std::max(now, last_arrival_) + CHAR_MS;
                arrivals_.push_back(last_arrival_);
                received_.push_back(buf[i]);
                if (const auto a = answers_.find(received_.size()); a != answers_.end())
                    queue(last_arrival_ + PEER_ANSWER_MS, a->second(received_));
            }
            last_activity_ = now;
            if (on_arrival) on_arrival(received_.size());
        }
    }

    void queue(std::int64_t at, const std::string& bytes) {
        for (char b : bytes) {
            out_free_ = std::max(out_free_, at) + CHAR_MS;
            outbound_.emplace_back(out_free_, b);
        }
    }

    void send_due(std::int64_t now) {
        std::string due;
        while (!outbound_.empty() && outbound_.front().first <= now) {
            due.push_back(outbound_.front().second);
            outbound_.pop_front();
        }
        if (due.empty()) return;
        last_activity_ = now;
        int before = 0;
        ::ioctl(pty_.slave, FIONREAD, &before);
        ASSERT_EQ(::write(pty_.master, due.data(), due.size()), static_cast<ssize_t>(due.size()));
        // Nothing reads the slave between here and the program's next look.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int now_there = 0;
        while (::ioctl(pty_.slave, FIONREAD, &now_there) == 0 &&
               now_there < before + static_cast<int>(due.size()) && std::chrono::steady_clock::now() < limit) {
            pollfd p{pty_.slave, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }

    // Real milliseconds a serve looks at the line, while the line is in use;
    // after this much quiet fake time the program waits for a key, and the
    // peer looks without waiting.
    static constexpr int LOOK_MS = 3;
    static constexpr std::int64_t QUIET_MS = 1000;

    support::PtyPair pty_;
    std::map<std::size_t, Answer> answers_;
    std::string received_;
    std::vector<std::int64_t> arrivals_;
    std::int64_t last_arrival_ = 0;
    std::int64_t out_free_ = 0;
    std::int64_t last_activity_ = 0;
    std::deque<std::pair<std::int64_t, char>> outbound_;
};

// The repeater of a good Send: the request and every block acknowledged,
// then a closing byte and the checksum of what came in. echo: each answer
// begins with the byte it answers, as when a cable's echo comes in late.
inline void accept_send(ScriptedPeer& peer, bool echo = false) {
    auto ack = [echo](const std::string& r) { return echo ? std::string{r.back(), ACK} : std::string{ACK}; };
    peer.on(1, ack);
    for (std::size_t k = 1; k < core::protocol::BLOCK_COUNT; ++k) peer.on(1 + 16 * k, ack);
    peer.on(1 + core::IMAGE_SIZE, [ack](const std::string& r) {
        return ack(r) + std::string{ACK, static_cast<char>(core::CHECKSUM(image_of(r.substr(1))))};
    });
}

// The program's console, recording every screen it showed.
class PeerTerminal : public platform::Headless {
public:
    using Headless::Headless;
    ScriptedPeer* peer = nullptr;
    std::vector<platform::TextBuffer> frames;
    std::vector<std::int64_t> frame_times;  // when each frame was shown

    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        if (peer) peer->serve(monotonic_ms(), !fds.empty());
        Headless::wait(timeout_ms, fds, events, ready);
    }
    void flush(const platform::TextBuffer& buffer) override {
        Headless::flush(buffer);
        const bool same = !frames.empty() && frames.back().cells == buffer.cells &&
                          frames.back().cursor_row == buffer.cursor_row &&
                          frames.back().cursor_col == buffer.cursor_col &&
                          frames.back().cursor_visible == buffer.cursor_visible;
        if (same) return;
        frames.push_back(buffer);
        frame_times.push_back(monotonic_ms());
    }
};

// The screens shown, for texts (CP437) that stood only while the program waited.
inline bool shown(const std::vector<platform::TextBuffer>& frames, int row, int col, std::string_view want) {
    for (const auto& f : frames)
        if (platform::row_text(f, row, col, static_cast<int>(want.size())) == want) return true;
    return false;
}

}  // namespace apptest
