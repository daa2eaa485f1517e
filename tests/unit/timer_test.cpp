/*
 * Drives a clock drawn from the timer tick, together with the saving of the tick hook and the
 * delay, on a fake terminal whose time the tests set. CLOCK chains itself into machine.tick_hook,
 * and a pump then runs the hook, which draws into machine.screen. UN_CLOCK and REST_TIMER must put
 * the earlier hook back in whichever order they are called. The time is counted as 18 ticks to a
 * second, 1092 to a minute and 65544 to an hour.
 */
#include "native/timer.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {

// Each member takes references to ones declared above it, so the order of declaration is also the
// order they must be built in.
class TimerTest : public ::testing::Test {
protected:
    // Puts the fake wall clock on tick count t and lets the pump run the tick hook.
    void at_tick(std::uint32_t t) {
        term.set_time_of_day(0, 0, 0, static_cast<int>(platform::ticks_to_ms(static_cast<int>(t))));
        // Guards the conversion to milliseconds and back: if it landed on a neighbouring tick, the
        // expected times would be off. A failure here leaves only this helper, and the test goes
        // on.
        ASSERT_EQ(machine.ticks(), t);
        machine.pump(machine.now_ms(), false);
    }
    std::string shown(int row, int col, int width) const { return platform::row_text(machine.screen, row, col, width); }

    platform::Headless term;
    platform::Machine machine{term, term};
    native::Screen screen{machine};
    native::Timer timer{machine, screen};
};

TEST(Clock, ShowsTheTimeOfTheTick) {
    struct Case {
        std::uint32_t ticks;
        bool keep_24_hours, suffix;
        const char* want;
    };
    // Tick 17 is still second 0 and tick 18 is second 1. The last row adds up 23 hours, 59 minutes
    // and 59 seconds in ticks. With keep_24_hours false, hour 13 is shown as 01.
    const Case cases[] = {
        {0, true, false, "00:00:00"},
        {17, true, false, "00:00:00"},
        {18, true, false, "00:00:01"},
        {65544, true, false, "01:00:00"},
        {13 * 65544, true, false, "13:00:00"},
        {13 * 65544, true, true, "13:00:00 pm"},
        {13 * 65544, false, true, "01:00:00 pm"},
        {12 * 65544, false, true, "12:00:00 am"},
        {0, false, true, "00:00:00 am"},
        {23 * 65544 + 59 * 1092 + 59 * 18, true, false, "23:59:59"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ticks);
        platform::Headless term;
        platform::Machine machine{term, term};
        native::Screen screen{machine};
        native::Timer timer{machine, screen};
        // The dots around the clock show whether it writes a cell too far on either side; columns
        // 59 and 60 + width must still hold them.
        screen.fill(1, 50, 1, 79, '.', 7);
        timer.CLOCK(1, 60, 62, k.keep_24_hours, k.suffix);
        term.set_time_of_day(0, 0, 0, static_cast<int>(platform::ticks_to_ms(static_cast<int>(k.ticks))));
        machine.pump(machine.now_ms(), false);
        const std::string want = k.want;
        const int width = static_cast<int>(want.size());
        EXPECT_EQ(platform::row_text(machine.screen, 1, 60, width), want);
        EXPECT_EQ(machine.screen.at(1, 60 + width).ch, '.');
        EXPECT_EQ(machine.screen.at(1, 59).ch, '.');
        EXPECT_EQ(machine.screen.at(1, 60 + width - 1).attr, 62);
    }
}

TEST_F(TimerTest, SecondsStepEvery18TicksAndHoldAt59) {
    timer.CLOCK(1, 70, 62, true);
    const std::uint32_t minute = 5 * 1092;  // some minute into the hour
    struct Step {
        std::uint32_t tick_in_minute;
        const char* want;
    };
    // The steps run in order on one clock, since some depend on what is already on the screen. At
    // 1080 the division gives 1080 / 18 = 60, nothing is drawn, and the 59 from before stays until
    // 1092 starts the next minute.
    const Step steps[] = {
        {0, "00:05:00"},   {17, "00:05:00"},   {18, "00:05:01"},   {1061, "00:05:58"},
        {1062, "00:05:59"}, {1079, "00:05:59"}, {1080, "00:05:59"}, {1091, "00:05:59"},
        {1092, "00:06:00"},
    };
    for (const Step& s : steps) {
        at_tick(minute + s.tick_in_minute);
        EXPECT_EQ(shown(1, 70, 8), s.want) << s.tick_in_minute;
    }
    // The ticks that come out as second 60 are exactly the last 12 of the minute.
    int hidden = 0;
    // An empty result from clock_text means this tick is not drawn; here that is 1080 to 1091.
    for (std::uint32_t t = 0; t < 1092; ++t) hidden += !native::Timer::clock_text(minute + t, true);
    EXPECT_EQ(hidden, 12);
    // And minute 60 in the last ticks of the hour.
    EXPECT_FALSE(native::Timer::clock_text(65543, true));
    // Sixty minutes of 1092 ticks make 65520, so 65520 to 65543 would read as minute 60; 65544 is
    // the next hour and is shown again.
    EXPECT_TRUE(native::Timer::clock_text(65544, true));
}

TEST_F(TimerTest, AttributeZeroIsTheStandardColourOfTheCall) {
    // Attribute 0 is resolved when CLOCK is called, not when it draws: the change to 0x70 comes
    // before the first tick, yet the clock appears in 0x1E.
    screen.color.standard = 0x1E;
    timer.CLOCK(1, 70, 0);
    screen.color.standard = 0x70;
    at_tick(100);
    for (int c = 70; c < 78; ++c) EXPECT_EQ(machine.screen.at(1, c).attr, 0x1E) << c;
    // With the attribute left out, the call acts as with 0 and picks up the colour in force now.
    timer.CLOCK(2, 0);
    at_tick(200);
    EXPECT_EQ(machine.screen.at(2, 0).attr, 0x70);
}

TEST_F(TimerTest, MovingTheClockChainsOnceAndLeavesTheOldTime) {
    int earlier = 0;
    machine.tick_hook = [&] { ++earlier; };
    timer.CLOCK(1, 70, 62, true);
    at_tick(18);
    // A second CLOCK without UN_CLOCK only moves the clock: the old place is no longer drawn and
    // keeps 00:00:01.
    timer.CLOCK(5, 10, 62, true);
    at_tick(36);
    EXPECT_EQ(earlier, 2);  // once per tick: hooked once, always passed on
    EXPECT_EQ(shown(1, 70, 8), "00:00:01");
    EXPECT_EQ(shown(5, 10, 8), "00:00:02");

    timer.UN_CLOCK();
    at_tick(54);
    EXPECT_EQ(earlier, 3);
    EXPECT_EQ(shown(5, 10, 8), "00:00:02");  // the last time drawn stays
}

TEST_F(TimerTest, ClockNeverWritesPastTheBuffer) {
    // From column 75 only five cells remain in the last row, so the eleven characters are cut to
    // "00:00".
    timer.CLOCK(24, 75, 62, true, true);
    at_tick(0);
    EXPECT_EQ(shown(24, 75, 5), "00:00");
    // Row 30 lies below the screen, so the tick must not change a single cell.
    timer.CLOCK(30, 0, 62);
    const platform::TextBuffer before = machine.screen;
    at_tick(18);
    EXPECT_EQ(machine.screen.cells, before.cells);
}

TEST_F(TimerTest, TheTerminalSeesTheClockWhenTheProgramWaits) {
    timer.CLOCK(1, 70, 62, true);
    at_tick(10 * 65544);
    // The wait is 1100 ms at about 18.2 ticks a second, some 20 ticks, which is enough to pass
    // second 1. The clock must be drawn and sent to the terminal during the wait, as the test does
    // not pump here.
    EXPECT_EQ(timer.DELAY(1100), timer.DELAY(0));
    EXPECT_EQ(platform::row_text(term.shown, 1, 70, 8), "10:00:01");
}

TEST_F(TimerTest, DelayWaitsItsMilliseconds) {
    // Zero and negative waits take no time but still return a nonzero value.
    for (int n : {80, 100, 0, -5}) {
        std::int64_t start = machine.now_ms();
        EXPECT_NE(timer.DELAY(n), 0u);
        EXPECT_EQ(machine.now_ms() - start, std::max(n, 0)) << n;
    }
}

TEST_F(TimerTest, SecondSaveKeepsTheFirstHook) {
    int which = 0;
    machine.tick_hook = [&] { which = 1; };
    timer.SAVE_TIMER();
    machine.tick_hook = [&] { which = 2; };
    // With a hook already saved, this call must not replace it, or the restore would bring back
    // the second hook.
    timer.SAVE_TIMER();
    timer.REST_TIMER();
    machine.tick_hook();
    EXPECT_EQ(which, 1);
    // Nothing saved any more: a second restore changes nothing.
    machine.tick_hook = [&] { which = 3; };
    timer.REST_TIMER();
    machine.tick_hook();
    EXPECT_EQ(which, 3);
}

TEST_F(TimerTest, StoppingInEitherOrderLeavesTheHookAsBefore) {
    // Covers both orders, each with and without an earlier hook, on objects of its own so that no
    // hook is carried into the next round.
    for (bool with_hook : {true, false}) {
        for (bool clock_first : {true, false}) {
            SCOPED_TRACE(testing::Message() << "hook " << with_hook << ", UN_CLOCK first " << clock_first);
            platform::Headless t;
            platform::Machine m{t, t};
            native::Screen s{m};
            native::Timer tm{m, s};
            int before = 0;
            if (with_hook) m.tick_hook = [&] { ++before; };

            tm.SAVE_TIMER();
            tm.CLOCK(1, 70, 62, true);
            if (clock_first) {
                tm.UN_CLOCK();
                tm.REST_TIMER();
            } else {
                tm.REST_TIMER();
                tm.UN_CLOCK();
            }
            // With no earlier hook the slot must be empty again, not hold a leftover of the clock.
            ASSERT_EQ(static_cast<bool>(m.tick_hook), with_hook);
            if (with_hook) {
                const platform::TextBuffer screen_before = m.screen;
                // Calling the hook directly shows what is still chained: the earlier hook counts
                // once, and a remaining clock would have changed the cells.
                m.tick_hook();
                EXPECT_EQ(before, 1);
                EXPECT_EQ(m.screen.cells, screen_before.cells);  // no clock drawn
            }
        }
    }
}

}  // namespace
