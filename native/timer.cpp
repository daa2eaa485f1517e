#include "native/timer.h"

#include <string>

namespace native {

namespace {

constexpr std::uint32_t TICKS_PER_HOUR_HALVED = 32772;
constexpr std::uint32_t TICKS_PER_MINUTE = 1092;
constexpr std::uint32_t TICKS_PER_SECOND = 18;

// One unit of the countdown lasted about a millisecond: 1/16 of the loops in a tick
// of some 55 ms, which is what a millisecond clock now stands in for.
constexpr std::uint32_t CALIBRATION = 16 * 55;

void two_digits(std::string& text, std::size_t at, std::uint32_t value) {
    text[at] = static_cast<char>('0' + value / 10 % 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<std::string> Timer::clock_text(std::uint32_t ticks, bool keep_24_hours) {
    std::uint32_t half = ticks / 2;
    std::uint32_t hours = half / TICKS_PER_HOUR_HALVED;
    std::uint32_t in_hour = 2 * (half % TICKS_PER_HOUR_HALVED);  // lowest bit dropped
    char letter = 'a';
    if (hours >= 13) {
        letter = 'p';
        if (!keep_24_hours) hours -= 12;
    }
    std::uint32_t minutes = in_hour / TICKS_PER_MINUTE;
    std::uint32_t seconds = in_hour % TICKS_PER_MINUTE / TICKS_PER_SECOND;
    // The last ticks of a minute (and of an hour) come out as 60: the time shown stays.
    if (minutes == 60 || seconds == 60) return std::nullopt;
    std::string text = "00:00:00 am";
    two_digits(text, 0, hours);
    two_digits(text, 3, minutes);
    two_digits(text, 6, seconds);
    text[9] = letter;
    return text;
}

void Timer::tick() {
    if (std::optional<std::string> text = clock_text(machine_.ticks(), keep_24_hours_)) {
        // Straight into consecutive cells of the buffer, as far as the buffer goes; the
        // pointer is not hidden and the pump brings the terminal up to date.
        auto& cells = machine_.screen.cells;
        for (int i = 0; i < length_; ++i) {
            std::size_t at = static_cast<std::size_t>(position_ + i);
            if (at >= cells.size()) break;
            cells[at] = {static_cast<std::uint8_t>((*text)[static_cast<std::size_t>(i)]), attribute_};
        }
    }
    if (previous_) previous_();
}

void Timer::CLOCK(int row, int column, std::optional<int> attribute, std::optional<bool> keep_24_hours,
                  std::optional<bool> suffix) {
    int attr = attribute.value_or(0) & 0xFF;
    attribute_ = attr != 0 ? static_cast<std::uint8_t>(attr) : screen_.color.standard;
    keep_24_hours_ = keep_24_hours.value_or(false);
    length_ = suffix.value_or(false) ? 11 : 8;
    // Off the screen the clock has nowhere to draw.
    position_ = platform::TextBuffer::inside(row, column) ? row * screen_.columns + column
                                                           : platform::ROWS * platform::COLS;
    if (hooked_) return;
    previous_ = machine_.tick_hook;
    machine_.tick_hook = [this] { tick(); };
    hooked_ = true;
}

void Timer::UN_CLOCK() {
    if (!hooked_) return;
    machine_.tick_hook = std::move(previous_);
    previous_ = nullptr;
    hooked_ = false;
}

void Timer::SAVE_TIMER() {
    if (saved_) return;
    saved_hook_ = machine_.tick_hook;
    saved_ = true;
}

void Timer::REST_TIMER() {
    if (!saved_) return;
    machine_.tick_hook = std::move(saved_hook_);
    saved_hook_ = nullptr;
    saved_ = false;
}

std::uint32_t Timer::DELAY(int n) {
    machine_.delay_ms(n);
    return CALIBRATION;
}

}  // namespace native
