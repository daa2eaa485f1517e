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
class Keyboard {
public:
    static constexpr std::size_t CAPACITY = 64;
    bool push(int code);  // false (dropped) when full
    std::optional<int> pop();
    bool empty() const { return codes_.empty(); }
    void clear() { codes_.clear(); }

private:
    std::deque<int> codes_;
};

// The mouse driver's state, as last delivered by the pump. Queries never
// deliver events, so a click's code is read while its button still counts as held.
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
    // the next tick, runs the tick hook on every tick and delivers input in
    // arrival order. Ends at the deadline (monotonic ms; nullopt: none), when
    // until_key and the keyboard queue holds a key, or when one of fds is readable.
    WaitEnd pump(std::optional<std::int64_t> deadline, bool until_key,
                 std::span<const int> fds = {});

    // Key stuffing's discard: keys typed or added and not yet read go; pending
    // mouse state changes stay, so a release is never lost.
    void discard_pending_keys();

    // Ticks since midnight: floor(seconds * 1193182 / 65536).
    std::uint32_t ticks() const;
    std::int64_t now_ms() const { return clock.monotonic_ms(); }

    void delay_ms(int ms);           // waits through the pump
    void tone(int hz, int ticks);    // lasts n ticks
    void flush() { terminal.flush(screen); }

private:
    void deliver(const InputEvent& event);
    void run_tick_if_due();

    std::deque<InputEvent> pending_;
    std::uint32_t last_tick_ = 0;
    bool tick_started_ = false;
};

// Milliseconds in n ticks of 65536 / 1193182 s.
constexpr std::int64_t ticks_to_ms(int ticks) { return (std::int64_t{ticks} * 65536 * 1000 + 1193181) / 1193182; }

}  // namespace platform
