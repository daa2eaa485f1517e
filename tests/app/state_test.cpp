/*
 * Checks the main screen's title text and the shaded background below it.
 */
#include "fixture.h"

namespace {

using apptest::App;

TEST_F(App, TheMainScreenShowsTheTitleBar) {
    EXPECT_EQ(row(0, 23, 38), "QBT-610 Personalization Program V 2.63");
    EXPECT_EQ(row(2, 0, 3), platform::cp437("▒▒▒"));
}

}  // namespace
