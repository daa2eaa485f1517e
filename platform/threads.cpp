#include "platform/threads.h"

#include <thread>

namespace platform {

void run_together(const std::vector<std::function<void()>>& tasks) {
    std::vector<std::jthread> threads;
    threads.reserve(tasks.size());
    for (const auto& task : tasks) threads.emplace_back(task);
}  // the threads join as they go

}  // namespace platform
