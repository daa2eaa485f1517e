// The machine's clocks: the monotonic one for time-outs and delays, the local
// wall clock for the time of day and the date.
#pragma once
#include "platform/terminal.h"

namespace platform {

// The local wall-clock time now, to the millisecond.
struct LocalTime {
    std::tm date;
    int ms;
};
LocalTime local_time_now();
// The local wall-clock time the given number of seconds ago.
LocalTime local_time_ago(std::int64_t seconds);

// The monotonic clock, and a sleep on it, for waits that run without the event pump.
std::int64_t monotonic_now_ms();
void sleep_ms(std::int64_t ms);

class SystemClock : public Clock {
public:
    std::int64_t monotonic_ms() const override;
    std::int64_t ms_since_midnight() const override;
    std::tm local_date() const override;
};

}  // namespace platform
