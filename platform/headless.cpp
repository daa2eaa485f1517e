/*
 * Plays a prepared script of input against a clock that moves only when told to. Keys and mouse
 * actions queue up in one deque. Each wait looks at real descriptors first, then at the script,
 * and moves the fake time on only when neither has anything. Flushes are compared with the last
 * screen kept, so a test can read what was shown and how often it changed.
 */
#include "platform/headless.h"

#include <poll.h>

#include <algorithm>

namespace platform {

Headless::Headless(bool color, bool mouse) : color_(color), mouse_(mouse) {
    set_time_of_day(10, 0, 0);
    set_date(2026, 12, 22);
}

void Headless::add(InputEvent e, std::int64_t at) { script_.push_back({at, e}); }

void Headless::key(int code, std::int64_t at) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = code;
    add(e, at);
}

void Headless::keys(const std::vector<int>& codes) {
    for (int c : codes) key(c);
}

void Headless::text(const std::string& typed) {
    // Unsigned, so a byte above 127 stays a positive code; negative ones stand for function keys.
    for (unsigned char c : typed) key(c);
}

void Headless::press(int row, int col, int button, std::int64_t at) {
    add({InputEvent::Type::MousePress, 0, row, col, button}, at);
}

void Headless::release(int row, int col, int button, std::int64_t at) {
    add({InputEvent::Type::MouseRelease, 0, row, col, button}, at);
}

void Headless::move(int row, int col, std::int64_t at) {
    add({InputEvent::Type::MouseMove, 0, row, col, 0}, at);
}

void Headless::click(int row, int col, int button) {
    // A terminal reports a quick click as press and release in one read.
    press(row, col, button);
    release(row, col, button);
    script_.back().at = -2;  // arrives with the press
}

void Headless::set_time_of_day(int h, int m, int s, int ms) {
    std::int64_t want = ((h * 60LL + m) * 60 + s) * 1000 + ms;
    // Kept as an offset so the time of day runs on with mono_: 10:00 is 36,000,000, less 1,000,000
    // at the start gives 35,000,000.
    midnight_offset_ = want - mono_;
}

void Headless::set_date(int year, int month, int day) {
    date_ = {};
    date_.tm_year = year - 1900;
    date_.tm_mon = month - 1;
    date_.tm_mday = day;
}

std::int64_t Headless::ms_since_midnight() const {
    // Wraps at midnight; date_ stays as it was set.
    std::int64_t t = (mono_ + midnight_offset_) % 86'400'000;
    return t < 0 ? t + 86'400'000 : t;
}

void Headless::flush(const TextBuffer& buffer) {
    if (buffer.cells == shown.cells && buffer.cursor_row == shown.cursor_row &&
        buffer.cursor_col == shown.cursor_col && buffer.cursor_visible == shown.cursor_visible)
        return;
    shown = buffer;
    ++flushes;
}

void Headless::wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events,
                    std::vector<int>& ready) {
    // Real descriptors (a pseudo-terminal peer) are looked at without waiting.
    if (!fds.empty()) {
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        if (::poll(p.data(), p.size(), 0) > 0)
            for (const auto& q : p)
                if (q.revents) ready.push_back(q.fd);
        // Neither the clock nor the script moves on this path.
        if (!ready.empty()) return;
    }
    if (arrive(mono_ + timeout_ms, timeout_ms > 0, events)) {
        idle_ms_ = 0;
        return;
    }
    mono_ += std::max(timeout_ms, 0);
    // Only a wait that nothing can end counts as idle; a delivered event starts the count again.
    if (script_.empty() && fds.empty()) {
        idle_ms_ += std::max(timeout_ms, 0);
        if (idle_ms_ > idle_limit_ms) script_end();
    }
}

bool Headless::arrive(std::int64_t by, bool waiting, std::vector<InputEvent>& events) {
    if (script_.empty()) return false;
    const Scripted& next = script_.front();
    if (next.at < 0 ? !waiting : next.at > by) return false;
    // Time jumps forward to the event, never back for one whose time has passed.
    if (next.at > mono_) mono_ = next.at;
    events.push_back(next.event);
    script_.pop_front();
    // Events scripted to arrive together come in one read.
    while (!script_.empty() && script_.front().at == -2) {
        events.push_back(script_.front().event);
        script_.pop_front();
    }
    return true;
}

std::string row_text(const TextBuffer& b, int r, int col, int width) {
    std::string s;
    // Cut off at the right edge: column 78 with width 5 gives two characters.
    for (int c = col; c < col + width && c < COLS; ++c) s.push_back(static_cast<char>(b.at(r, c).ch));
    return s;
}

}  // namespace platform
