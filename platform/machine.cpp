#include "platform/machine.h"

#include <algorithm>

namespace platform {

bool Keyboard::push(int code) {
    if (codes_.size() >= CAPACITY) return false;
    codes_.push_back(code);
    return true;
}

std::optional<int> Keyboard::pop() {
    if (codes_.empty()) return std::nullopt;
    int code = codes_.front();
    codes_.pop_front();
    return code;
}

Machine::Machine(Terminal& t, Clock& c) : terminal(t), clock(c) {
    mouse.present = t.mouse();
}

std::uint32_t Machine::ticks() const {
    std::int64_t ms = clock.ms_since_midnight();
    return static_cast<std::uint32_t>(ms * 1193182 / (65536LL * 1000));
}

void Machine::run_tick_if_due() {
    std::uint32_t now = ticks();
    if (tick_started_ && now == last_tick_) return;
    tick_started_ = true;
    last_tick_ = now;
    if (!tick_hook) return;
    tick_hook();
    // What the tick drew goes out now, even when the wait ends on this round.
    flush();
}

void Machine::deliver(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Key:
        keyboard.push(e.key);
        return;
    case InputEvent::Type::MouseMove:
        mouse.row = e.row;
        mouse.col = e.col;
        return;
    case InputEvent::Type::MousePress:
        mouse.row = e.row;
        mouse.col = e.col;
        mouse.buttons |= e.button;
        if (mouse.on_press) mouse.on_press();
        return;
    case InputEvent::Type::MouseRelease:
        mouse.row = e.row;
        mouse.col = e.col;
        // A release that does not name its button lets go of them all.
        mouse.buttons = e.button ? (mouse.buttons & ~e.button) : 0;
        return;
    }
}

void Machine::discard_pending_keys() {
    keyboard.clear();
    std::erase_if(pending_, [](const InputEvent& e) { return e.type == InputEvent::Type::Key; });
}

Machine::WaitEnd Machine::pump(std::optional<std::int64_t> deadline, bool until_key,
                               std::span<const int> fds) {
    std::vector<InputEvent> events;
    std::vector<int> ready;
    for (;;) {
        // Deliver what is pending, but never past a key waiting to be read.
        while (!pending_.empty() && keyboard.empty()) {
            InputEvent e = pending_.front();
            pending_.pop_front();
            deliver(e);
        }
        run_tick_if_due();
        if (until_key && !keyboard.empty()) return WaitEnd::Key;
        std::int64_t now = now_ms();
        if (deadline && now >= *deadline) return WaitEnd::Deadline;

        // Sleep no longer than the next tick.
        std::int64_t ms = clock.ms_since_midnight();
        std::int64_t next_tick_ms = (static_cast<std::int64_t>(ticks()) + 1) * 65536 * 1000 / 1193182 + 1;
        std::int64_t timeout = std::clamp<std::int64_t>(next_tick_ms - ms, 1, 60);
        if (deadline) timeout = std::min(timeout, std::max<std::int64_t>(*deadline - now, 0));
        flush();
        events.clear();
        ready.clear();
        terminal.wait(static_cast<int>(timeout), fds, events, ready);
        pending_.insert(pending_.end(), events.begin(), events.end());
        if (!ready.empty()) {
            while (!pending_.empty() && keyboard.empty()) {
                InputEvent e = pending_.front();
                pending_.pop_front();
                deliver(e);
            }
            return WaitEnd::Ready;
        }
    }
}

void Machine::delay_ms(int ms) {
    if (ms <= 0) return;
    pump(now_ms() + ms, false);
}

void Machine::tone(int hz, int n) {
    if (n <= 0) return;
    std::int64_t ms = ticks_to_ms(n);
    flush();
    terminal.tone(hz, static_cast<int>(ms));
    pump(now_ms() + ms, false);
}

}  // namespace platform
