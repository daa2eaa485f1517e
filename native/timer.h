// Timer services on the machine's tick hook chain: the on-screen clock, the guard that
// saves the hook at start-up and puts it back at exit, and DELAY.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "native/screen.h"
#include "platform/machine.h"

namespace native {

class Timer {
public:
    Timer(platform::Machine& machine, Screen& screen) : machine_(machine), screen_(screen) {}
    ~Timer() { UN_CLOCK(); }  // the chain must never call into a timer that is gone
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Shows the clock at (row, column); attribute absent or 0: the current standard
    // colour at the time of the call. Hooks the tick once; later calls move or restyle it.
    void CLOCK(int row, int column, std::optional<int> attribute = {},
               std::optional<bool> keep_24_hours = {}, std::optional<bool> suffix = {});
    void UN_CLOCK();   // back to the hook the clock replaced; the last time drawn stays
    void SAVE_TIMER(); // keeps the first hook saved until REST_TIMER
    void REST_TIMER();
    // Waits n milliseconds through the pump, so the clock keeps running; returns the
    // calibration count.
    std::uint32_t DELAY(int n);

    // The clock text for a tick count, all 11 characters ("HH:MM:SS am"); nullopt on the
    // ticks that come out as minute or second 60, which are not shown.
    static std::optional<std::string> clock_text(std::uint32_t ticks, bool keep_24_hours);

private:
    void tick();

    platform::Machine& machine_;
    Screen& screen_;

    bool hooked_ = false;
    int position_ = 0;  // cell index row * columns + column
    std::uint8_t attribute_ = 0;
    bool keep_24_hours_ = false;
    int length_ = 8;
    std::function<void()> previous_;

    bool saved_ = false;
    std::function<void()> saved_hook_;
};

}  // namespace native
