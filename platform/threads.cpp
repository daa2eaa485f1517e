#include "platform/threads.h"

#include <exception>
#include <mutex>
#include <thread>

namespace platform {

void run_together(const std::vector<std::function<void()>>& tasks) {
    // An exception that left a thread would end the process; the first one
    // leaves run_together instead, once every task has ended.
    std::exception_ptr first;
    std::mutex guard;
    {
        std::vector<std::jthread> threads;
        threads.reserve(tasks.size());
        for (const auto& task : tasks) {
            threads.emplace_back([&task, &first, &guard] {
                try {
                    task();
                } catch (...) {
                    const std::scoped_lock lock(guard);
                    if (!first) first = std::current_exception();
                }
            });
        }
    }  // the threads join as they go
    if (first) std::rethrow_exception(first);
}

}  // namespace platform
