/*
 * Waits are loops over terminal input and the clock: pump settles a held release, runs a due tick,
 * then sleeps in take_input, which passes what arrived to deliver. Keys go into the queue, while
 * mouse events change the mouse state and a press runs the click handler. When that handler queues
 * a code and the release came along with the press, held_ links the code's number to both button
 * states, and read_key brings the pressed state back with the code.
 */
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
    ++front_;
    return code;
}

void Keyboard::clear() {
    // Must come before the codes go, since end() counts them. Numbers are thus not reused, and a
    // held release whose code was discarded counts as due.
    front_ = end();
    codes_.clear();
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
    // Tests for a different tick, not a later one, so the fall to 0 at midnight still counts.
    // Ticks missed during a long gap give one hook call, not several.
    if (tick_started_ && now == last_tick_) return;
    tick_started_ = true;
    last_tick_ = now;
    if (!tick_hook) return;
    tick_hook();
    // What the tick drew goes out now, even when the wait ends on this round.
    flush();
}

void Machine::deliver(std::span<const InputEvent> events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        if (e.type == InputEvent::Type::Key) {
            keyboard.push(e.key);
            continue;
        }
        // An older held release settles first; applied later, its saved buttons would overwrite
        // this event's.
        settle_release(true);
        switch (e.type) {
        case InputEvent::Type::MouseMove:
            mouse.row = e.row;
            mouse.col = e.col;
            break;
        case InputEvent::Type::MouseRelease: release(e); break;
        case InputEvent::Type::MousePress: {
            const bool with_release = i + 1 < events.size() && events[i + 1].type == InputEvent::Type::MouseRelease;
            press(e, with_release ? &events[i + 1] : nullptr);
            if (with_release) ++i;
            break;
        }
        case InputEvent::Type::Key: break;
        }
    }
}

// The click handler runs at once, against the hot zones in force now.
void Machine::press(const InputEvent& e, const InputEvent* with) {
    mouse.row = e.row;
    mouse.col = e.col;
    mouse.buttons |= e.button;
    const std::uint64_t before = keyboard.end();
    if (mouse.on_press) mouse.on_press();
    if (!with) return;
    const int pressed = mouse.buttons;
    release(*with);
    // end() grows only by pushes, so a handler that queued nothing, or met a full queue, leaves no
    // release held.
    if (keyboard.end() != before) held_ = HeldRelease{keyboard.end() - 1, pressed, mouse.buttons};
}

void Machine::release(const InputEvent& e) {
    mouse.row = e.row;
    mouse.col = e.col;
    // A release that does not name its button lets go of them all.
    mouse.buttons = e.button ? (mouse.buttons & ~e.button) : 0;
}

void Machine::settle_release(bool force) {
    if (!held_ || (!force && keyboard.holds(held_->code))) return;
    mouse.buttons = held_->released;
    held_.reset();
}

std::optional<int> Machine::read_key() {
    // Taken before pop, which moves front_ on.
    const std::uint64_t number = keyboard.front();
    std::optional<int> code = keyboard.pop();
    if (code && held_ && held_->code == number) mouse.buttons = held_->pressed;
    return code;
}

bool Machine::key_waiting() {
    if (keyboard.empty()) take_input(0, {});
    return !keyboard.empty();
}

bool Machine::take_input(int timeout_ms, std::span<const int> fds) {
    events_.clear();
    ready_.clear();
    terminal.wait(timeout_ms, fds, events_, ready_);
    deliver(events_);
    return !ready_.empty();
}

Machine::WaitEnd Machine::pump(std::optional<std::int64_t> deadline, bool until_key,
                               std::span<const int> fds) {
    // A key or a passed deadline still gets one round with time-out 0 before the wait ends.
    bool looked = false;  // the input that had arrived has been taken in
    for (;;) {
        settle_release(false);
        run_tick_if_due();
        const bool key = until_key && !keyboard.empty();
        const std::int64_t now = now_ms();
        const bool due = deadline && now >= *deadline;
        std::int64_t timeout = 0;
        if (key || due) {
            if (looked) return key ? WaitEnd::Key : WaitEnd::Deadline;
        } else {
            // Sleep no longer than the next tick.
            std::int64_t ms = clock.ms_since_midnight();
            // Rounded up so that the tick has come on waking: at tick 18 this gives 1043 + 1 =
            // 1044 ms, where ticks() is 19; at 1043 it is still 18.
            std::int64_t next_tick_ms = (static_cast<std::int64_t>(ticks()) + 1) * 65536 * 1000 / 1193182 + 1;
            timeout = std::clamp<std::int64_t>(next_tick_ms - ms, 1, 60);
            if (deadline) timeout = std::min(timeout, std::max<std::int64_t>(*deadline - now, 0));
            flush();
        }
        looked = true;
        if (take_input(static_cast<int>(timeout), fds)) return WaitEnd::Ready;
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
