// The PC the program was made for, as one object: text buffer, keyboard queue,
// mouse driver, timer tick hook and the event pump that every wait runs.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/cells.h"
#include "platform/events.h"
#include "platform/terminal.h"

namespace platform {

// The type-ahead queue of typed keys and of codes the mouse handler adds.
// Codes are numbered as they come in, so a click's release can wait for its code.
class Keyboard {
public:
    static constexpr std::size_t CAPACITY = 64;
    bool push(int code);  // false (dropped) when full
    std::optional<int> pop();
    bool empty() const { return codes_.empty(); }
    void clear();
    // The number the code at the front has; the queue holds front() .. end() - 1.
    std::uint64_t front() const { return front_; }
    std::uint64_t end() const { return front_ + codes_.size(); }
    bool holds(std::uint64_t number) const { return number >= front_ && number < end(); }

private:
    std::deque<int> codes_;
    std::uint64_t front_ = 0;
};

// The mouse driver's state, as the pump delivered it. Queries never deliver
// events and never run the click handler.
struct MouseDriver {
    bool present = false;
    int row = 0;
    int col = 0;
    int buttons = 0;                 // BUTTON_LEFT | BUTTON_RIGHT | BUTTON_MIDDLE held now
    int hide_level = 0;              // 0 shown; each hide lowers, each show raises up to 0
    std::function<void()> on_press;  // the click handler, run on every press

    // The zone test: button 0 matches any state, otherwise exactly the set held;
    // bounds inclusive.
    bool in_area(int button, int top, int left, int bottom, int right) const {
        if (button != 0 && button != buttons) return false;
        return left <= col && col <= right && top <= row && row <= bottom;
    }

    void hide() { --hide_level; }
    void show() { if (hide_level < 0) ++hide_level; }
};

class Machine {
public:
    Machine(Terminal& terminal, Clock& clock);

    Terminal& terminal;
    Clock& clock;
    TextBuffer screen;
    Keyboard keyboard;
    MouseDriver mouse;
    std::function<void()> tick_hook;  // the chain: each hook calls the one it replaced

    enum class WaitEnd { Key, Deadline, Ready };

    // The event pump. Flushes the screen, polls with time-outs no longer than
    // the next tick, runs the tick hook on every tick and delivers all input
    // that has arrived at every pass, in arrival order, as the keyboard and
    // mouse interrupts did. Ends at the deadline (monotonic ms; nullopt: none),
    // when until_key and the keyboard queue holds a key, or when one of fds is
    // readable; never before it has taken in the input that had arrived.
    WaitEnd pump(std::optional<std::int64_t> deadline, bool until_key,
                 std::span<const int> fds = {});

    // The next code of the keyboard queue, without waiting.
    std::optional<int> read_key();
    // A key in the queue, or in input that has arrived and is not yet delivered.
    bool key_waiting();

    // Key stuffing's discard: keys typed or added and not yet read go; pending
    // mouse state changes stay, so a release is never lost.
    void discard_pending_keys() { keyboard.clear(); }

    // Ticks since midnight: floor(seconds * 1193182 / 65536).
    std::uint32_t ticks() const;
    std::int64_t now_ms() const { return clock.monotonic_ms(); }

    void delay_ms(int ms);           // waits through the pump
    void tone(int hz, int ticks);    // lasts n ticks
    void flush() { terminal.flush(screen); }

private:
    // A quick click comes as press and release in one read, and a procedure
    // may ask about the button right after reading the click's code (the
    // menu-bar switch). Such a release waits: while the code is unread the
    // button counts as released, once it is read as held, until the next wait.
    struct HeldRelease {
        std::uint64_t code;  // the click's code in the keyboard queue
        int pressed;         // the buttons with the press
        int released;        // and after the release
    };

    bool take_input(int timeout_ms, std::span<const int> fds);  // true: one of fds is ready
    void deliver(std::span<const InputEvent> events);
    void press(const InputEvent& press, const InputEvent* release);
    void release(const InputEvent& e);
    // The held release takes effect once its code is gone from the queue, or
    // at once (force) when newer mouse input comes.
    void settle_release(bool force);
    void run_tick_if_due();

    std::optional<HeldRelease> held_;
    std::vector<InputEvent> events_;
    std::vector<int> ready_;
    std::uint32_t last_tick_ = 0;
    bool tick_started_ = false;
};

// Milliseconds in n ticks of 65536 / 1193182 s.
constexpr std::int64_t ticks_to_ms(int ticks) { return (std::int64_t{ticks} * 65536 * 1000 + 1193181) / 1193182; }

}  // namespace platform
