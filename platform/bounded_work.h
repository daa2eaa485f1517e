// Work that waits on the outside world (a print server) and may never end,
// run in a thread of its own so that the program's clock and keys keep going.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class Machine;

// How the waiting side tells the work to stop. A call that does not look at
// asked() is broken off by the breaker the work has set (shutting its socket).
class StopSignal {
public:
    bool asked() const;
    void ask();
    // Runs at once when the stop was asked already; cleared before the work
    // lets go of what the breaker touches.
    void set_breaker(std::function<void()> breaker);
    void clear_breaker();

private:
    mutable std::mutex guard_;
    bool asked_ = false;
    std::function<void()> breaker_;
};

// Runs work in a thread of its own and waits for it at most limit_ms of real
// time, through the machine's pump when there is one; then asks it to stop
// and gives it a moment more. True when the work ended. Work still running
// then is left to end on its own: it must own everything it touches.
bool run_bounded(Machine* machine, std::int64_t limit_ms, std::function<void(StopSignal&)> work);

}  // namespace platform
