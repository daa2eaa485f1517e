// Work that runs at the same time: one thread a task, for programs that
// drive several serial lines at once.
#pragma once
#include <functional>
#include <thread>
#include <vector>

namespace platform {

// Runs every task in a thread of its own and returns when all have ended;
// the first exception a task let out is thrown then. A line's work needs
// little stack, so a plan of thousands of lines costs no gigabytes of
// address space.
void run_together(const std::vector<std::function<void()>>& tasks);

// A thread that never takes an ending signal: they go to the thread that
// ends the program once every held step is done. Joined when the object goes.
class ThreadHoldingSignals {
public:
    explicit ThreadHoldingSignals(std::function<void()> work);
    ~ThreadHoldingSignals() { join(); }
    ThreadHoldingSignals(const ThreadHoldingSignals&) = delete;
    ThreadHoldingSignals& operator=(const ThreadHoldingSignals&) = delete;
    void join();

private:
    std::thread thread_;
};

}  // namespace platform
