// A terminal for tests: no display, scripted input, a fake clock. Cells are
// read straight from the machine's text buffer.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace platform {

// What the headless terminal throws, by default, when a wait with no end in
// sight finds the script used up, so a test never hangs on a screen it did
// not expect. It is no std::exception: the program's fault handling, which
// takes those, lets it through to the test.
struct ScriptExhausted {};

class Headless : public Terminal, public Clock {
public:
    explicit Headless(bool color = true, bool mouse = true);

    // --- script: each event arrives at its time (monotonic ms), or, with
    // at = -1, at the first wait after the one before it (a look that does not
    // wait does not bring it), or, with at = -2, in one read with the one before.
    void key(int code, std::int64_t at = -1);
    void keys(const std::vector<int>& codes);
    void text(const std::string& typed);  // printable characters as keys
    void press(int row, int col, int button = BUTTON_LEFT, std::int64_t at = -1);
    void release(int row, int col, int button = BUTTON_LEFT, std::int64_t at = -1);
    void click(int row, int col, int button = BUTTON_LEFT);  // press and release together
    void move(int row, int col, std::int64_t at = -1);
    bool script_done() const { return script_.empty(); }

    // --- fake clocks
    void set_time_of_day(int h, int m, int s, int ms = 0);
    void set_date(int year, int month, int day);
    void advance(std::int64_t ms) { mono_ += ms; }

    // --- what the program did
    int flushes = 0;
    std::vector<std::pair<int, int>> tones;  // (hz, ms)
    TextBuffer shown;                        // the buffer as last flushed

    // Idle fake time after which a wait on an empty script ends the run:
    // script_end is called, and it must not return.
    std::int64_t idle_limit_ms = 10 * 60 * 1000;
    std::function<void()> script_end = [] { throw ScriptExhausted{}; };

    // Terminal
    bool color() const override { return color_; }
    bool mouse() const override { return mouse_; }
    void flush(const TextBuffer& buffer) override;
    void wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events,
              std::vector<int>& ready) override;
    void tone(int hz, int ms) override { tones.emplace_back(hz, ms); }

    // Clock
    std::int64_t monotonic_ms() const override { return mono_; }
    std::int64_t ms_since_midnight() const override;
    std::tm local_date() const override { return date_; }

protected:
    // Takes the next scripted event, and those that come with it, if it has
    // arrived by the fake time by; at = -1 events arrive only while waiting.
    bool arrive(std::int64_t by, bool waiting, std::vector<InputEvent>& events);

private:
    struct Scripted {
        std::int64_t at;
        InputEvent event;
    };
    void add(InputEvent e, std::int64_t at);

    bool color_;
    bool mouse_;
    std::deque<Scripted> script_;
    std::int64_t mono_ = 1'000'000;
    std::int64_t midnight_offset_ = 0;  // ms since midnight at mono_ == 0
    std::int64_t idle_ms_ = 0;
    std::tm date_{};
};

// Text of row r (80 CP437 bytes) and single cells, for assertions.
std::string row_text(const TextBuffer& b, int r, int col = 0, int width = COLS);

}  // namespace platform
