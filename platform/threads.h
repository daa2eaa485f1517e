// Work that runs at the same time: one thread a task, for programs that
// drive several serial lines at once.
#pragma once
#include <functional>
#include <vector>

namespace platform {

// Runs every task in a thread of its own and returns when all have ended;
// the first exception a task let out is thrown then.
void run_together(const std::vector<std::function<void()>>& tasks);

}  // namespace platform
