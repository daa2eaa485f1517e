// The machine's clocks: the monotonic one for time-outs and delays, the local
// wall clock for the time of day and the date.
#pragma once
#include "platform/terminal.h"

namespace platform {

class SystemClock : public Clock {
public:
    std::int64_t monotonic_ms() const override;
    std::int64_t ms_since_midnight() const override;
    std::tm local_date() const override;
};

}  // namespace platform
