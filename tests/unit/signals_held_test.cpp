#include "platform/signals_held.h"

#include <gtest/gtest.h>

namespace {

volatile sig_atomic_t arrived = 0;
void note(int) { arrived = 1; }

TEST(SignalsHeld, ASignalWaitsUntilTheStepsAreDone) {
    struct sigaction action {}, before {};
    action.sa_handler = note;
    sigaction(SIGTERM, &action, &before);
    arrived = 0;
    {
        const platform::SignalsHeld held;
        raise(SIGTERM);
        EXPECT_EQ(arrived, 0);
    }
    EXPECT_EQ(arrived, 1);
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
