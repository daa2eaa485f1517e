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
//
// RealTimeTerminal is the headless console on the real clock, for the runs
// against the qbt610-radio binary, which keeps real time itself.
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
#include "tests/support/program_setup.h"
#include "tests/support/pty_pair.h"
#include "ui/ui.h"

namespace apptest {

// The texts of the boxes that end a transfer, row 11.
inline const std::string NOT_RESPONDING = "QBT-610 not responding   ";
inline const std::string TIMEOUT = "   QBT-610 Timeout       ";
inline const std::string CHECKSUM_ERROR = "   Checksum Error.       ";
inline const std::string COMPLETE = "      Complete.          ";

// A character at 300 bit/s, 10 bits, rounded up as the port rounds its flush.
constexpr std::int64_t CHAR_MS = 34;
constexpr std::int64_t PEER_ANSWER_MS = 20;
constexpr char ACK = static_cast<char>(core::protocol::ACK);

inline std::string bytes_of(const core::Image& img) { return {img.bytes.begin(), img.bytes.end()}; }
inline core::Image image_of(std::string_view bytes) {
    core::Image img;
    for (std::size_t i = 0; i < img.bytes.size() && i < bytes.size(); ++i)
        img.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
    return img;
}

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

// The headless console whose fake clock follows the real one.
class RealTimeTerminal : public platform::Headless {
public:
    RealTimeTerminal() { sync(); }

    // Runs at every wait, before anything is delivered: a test may script a
    // key for what the screen shows.
    std::function<void()> on_wait;

    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        sync();
        if (on_wait) on_wait();
        Headless::wait(0, fds, events, ready);  // ready descriptors and due keys, without waiting
        if (!events.empty() || !ready.empty()) return;
        if (timeout_ms > 0 && arrive(monotonic_ms(), true, events)) return;  // keys typed once it waits
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        const std::int64_t before = monotonic_ms();
        ::poll(p.data(), p.size(), timeout_ms);
        sync();
        for (const pollfd& q : p)
            if (q.revents) ready.push_back(q.fd);
        if (script_done() && fds.empty() && (idle_ms_ += monotonic_ms() - before) > IDLE_LIMIT_MS)
            script_end();
    }

private:
    static constexpr std::int64_t IDLE_LIMIT_MS = 30'000;
    static std::int64_t real_ms() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sync() {
        const std::int64_t now = real_ms();
        // The real clock's zero is the machine's boot: any value may be below the fake one.
        if (!start_) start_ = now - monotonic_ms();
        if (now - *start_ > monotonic_ms()) advance(now - *start_ - monotonic_ms());
    }
    std::optional<std::int64_t> start_;
    std::int64_t idle_ms_ = 0;
};

// The program's state on a console, as start-up leaves it, with the port
// opened on the device a test names.
template <class Terminal>
class RadioFixture : public ::testing::Test {
protected:
    RadioFixture() : pc(term, term), ui(pc, true), session(&pc) {}
    ~RadioFixture() override { ::unsetenv("QBT610_COM1"); }

    void SetUp() override {
        support::as_after_startup(ui, session);
        session.settings.PC_COM = 1;
    }

    void open_port(const std::string& device) {
        ::setenv("QBT610_COM1", device.c_str(), 1);
        ASSERT_EQ(core::open_port(session), 0) << device;
    }

    void radio(int choice) {
        screens::RADIO(ui, session, choice);
    }

    std::string row(int r, int col = 0, int width = platform::COLS) const {
        return platform::row_text(pc.screen, r, col, width);
    }
    int attr(int r, int c) const { return pc.screen.at(r, c).attr; }
    // The attribute a scheme writes ordinary text in.
    std::uint8_t standard(std::string_view ui::Schemes::*scheme) const {
        return ui::parse_color({}, ui.schemes.*scheme).standard;
    }

    Terminal term;
    platform::Machine pc;
    ui::Ui ui;
    core::Session session;
};

// The screens shown, for texts (CP437) that stood only while the program waited.
inline bool shown(const std::vector<platform::TextBuffer>& frames, int row, int col, std::string_view want) {
    for (const auto& f : frames)
        if (platform::row_text(f, row, col, static_cast<int>(want.size())) == want) return true;
    return false;
}

}  // namespace apptest
