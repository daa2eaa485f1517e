/*
 * Checks that a signal raised while a platform::SignalsHeld exists reaches its handler only after
 * that object is gone, within one thread and across two. The handler does no more than set
 * arrived, which the tests read before and after the release.
 */
#include "platform/signals_held.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

volatile sig_atomic_t arrived = 0;
void note(int) { arrived = 1; }

class SignalsHeld : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction action {};
        action.sa_handler = note;
        sigaction(SIGTERM, &action, &before_);
        arrived = 0;
    }
    void TearDown() override { sigaction(SIGTERM, &before_, nullptr); }

private:
    struct sigaction before_ {};
};

TEST_F(SignalsHeld, ASignalWaitsUntilTheStepsAreDone) {
    {
        const platform::SignalsHeld held;
        raise(SIGTERM);
        EXPECT_EQ(arrived, 0);
    }
    EXPECT_EQ(arrived, 1);
}

// The thread that ends the program waits for the steps another thread holds.
TEST_F(SignalsHeld, EndingBySignalWaitsForEveryThreadsHeldSteps) {
    std::atomic<bool> holding = false, let_go = false;
    std::jthread worker([&] {
        const platform::SignalsHeld held;
        holding = true;
        while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::jthread ender([] { platform::end_by_signal(SIGTERM); });
    // Gives ender time to reach its wait; without the pause arrived could be 0 merely because
    // ender had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(arrived, 0);
    // This must come before the join, because ender waits for worker and worker waits for let_go.
    let_go = true;
    ender.join();
    EXPECT_EQ(arrived, 1);
}

}  // namespace
