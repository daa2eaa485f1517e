#include "platform/bounded_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/headless.h"
#include "platform/machine.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t LIMIT_MS = 200;
// Beyond the limit and the moment stopped work is given, far below a hang.
constexpr auto BOUND = 20s;

// Work that ends at once, work that ends only when its breaker is run, and
// work that never ends while the test runs: only the first two count, and
// the waiting side comes back within its bound for all three.
TEST(BoundedWork, EndsWithTheWorkOrLeavesItBehind) {
    const auto let_go = std::make_shared<std::atomic<bool>>(false);
    const struct {
        const char* what;
        std::function<void(StopSignal&)> work;
        bool ended;
        bool waits;  // till the limit at least
    } cases[] = {
        {"quick", [](StopSignal&) {}, true, false},
        {"broken off",
         [](StopSignal& stop) {
             auto broken = std::make_shared<std::atomic<bool>>(false);
             stop.set_breaker([broken] { *broken = true; });
             while (!*broken) std::this_thread::sleep_for(1ms);
             stop.clear_breaker();
         },
         true, true},
        {"deaf",
         [let_go](StopSignal&) {
             while (!*let_go) std::this_thread::sleep_for(1ms);
         },
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Headless term;
        Machine machine(term, term);
        int ticks = 0;
        machine.tick_hook = [&ticks] { ++ticks; };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run_bounded(&machine, LIMIT_MS, c.work), c.ended);
        EXPECT_LT(std::chrono::steady_clock::now() - start, BOUND);
        if (c.waits) {
            EXPECT_GT(ticks, 1) << "the clock stood still while it waited";
        }
    }
    *let_go = true;
}

TEST(BoundedWork, WithoutAMachineItWaitsOnItsOwn) {
    std::atomic<int> runs = 0;
    EXPECT_TRUE(run_bounded(nullptr, LIMIT_MS, [&runs](StopSignal& stop) {
        ++runs;
        EXPECT_FALSE(stop.asked());
    }));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace platform
