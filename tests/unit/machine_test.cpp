#include "platform/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/headless.h"

namespace platform {
namespace {

constexpr int CLICK_CODE = 250;

struct Pump : ::testing::Test {
    Headless term;
    Machine m{term, term};

    // A click handler that queues a code, as a hot zone does.
    void press_queues_code() {
        m.mouse.on_press = [this] { m.keyboard.push(CLICK_CODE); };
    }
    int wait_key() {
        EXPECT_EQ(m.pump(std::nullopt, true), Machine::WaitEnd::Key);
        return *m.keyboard.pop();
    }
};

TEST_F(Pump, NothingArrivesOutsideAWait) {
    term.key('a');
    EXPECT_TRUE(m.keyboard.empty());
    EXPECT_EQ(wait_key(), 'a');
    term.press(3, 4);
    EXPECT_EQ(m.mouse.buttons, 0);  // the terminal has it; the pump has not run
    m.delay_ms(10);
    EXPECT_EQ(m.mouse.buttons, BUTTON_LEFT);
}

// A quick click comes as press and release in one read; the program asks about
// the button right after reading the click's code.
TEST_F(Pump, ButtonStillHeldAfterTheClickCodeUntilTheNextWait) {
    press_queues_code();
    term.click(5, 10);
    EXPECT_EQ(wait_key(), CLICK_CODE);
    EXPECT_EQ(m.mouse.buttons, BUTTON_LEFT);
    EXPECT_TRUE(m.mouse.in_area(BUTTON_LEFT, 5, 10, 5, 10));
    EXPECT_EQ(m.mouse.buttons, BUTTON_LEFT);  // asking did not deliver the release
    m.delay_ms(1);
    EXPECT_EQ(m.mouse.buttons, 0);
    EXPECT_FALSE(m.mouse.in_area(BUTTON_LEFT, 5, 10, 5, 10));
}

TEST_F(Pump, ClickWithoutCodeDeliversPressAndReleaseAtOnce) {
    int presses = 0;
    m.mouse.on_press = [&] { ++presses; };
    term.click(7, 8, BUTTON_RIGHT);
    term.key('k');
    EXPECT_EQ(wait_key(), 'k');
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(m.mouse.buttons, 0);
    EXPECT_EQ(m.mouse.row, 7);
    EXPECT_EQ(m.mouse.col, 8);
}

TEST_F(Pump, KeyStuffingDiscardsKeysButNeverAMouseChange) {
    press_queues_code();
    term.click(2, 3);
    term.key('x', -2);  // typed in the same read as the click
    EXPECT_EQ(wait_key(), CLICK_CODE);
    m.keyboard.push('y');  // one more waiting to be read
    m.discard_pending_keys();
    EXPECT_TRUE(m.keyboard.empty());
    m.delay_ms(1);
    EXPECT_EQ(m.mouse.buttons, 0) << "the release was lost: the button would stay held";
    EXPECT_TRUE(m.keyboard.empty()) << "a typed key survived the discard";
}

TEST_F(Pump, EventsKeepTheirOrderOfArrival) {
    press_queues_code();
    term.key('a');
    term.press(1, 1);
    term.release(1, 1);
    term.key('b');
    std::vector<int> got;
    for (int i = 0; i < 3; ++i) got.push_back(wait_key());
    EXPECT_EQ(got, (std::vector<int>{'a', CLICK_CODE, 'b'}));
}

TEST_F(Pump, TickHookRunsAboutEighteenTimesASecondAndItsCellsGoOut) {
    int ticks = 0;
    m.tick_hook = [&] {
        ++ticks;
        m.screen.at(1, 70).ch = static_cast<std::uint8_t>('0' + ticks % 10);
    };
    int flushes_before = term.flushes;
    m.delay_ms(1000);
    EXPECT_GE(ticks, 18);
    EXPECT_LE(ticks, 20);
    // Each tick's change reaches the display, the one at the deadline too.
    EXPECT_EQ(term.flushes - flushes_before, ticks);
    EXPECT_EQ(term.shown.at(1, 70), m.screen.at(1, 70));
}

// A wait may end on the very round in which a tick drew: the drawing must not
// wait for the next wait to show.
TEST_F(Pump, TickOnTheDeadlineRoundIsShown) {
    int ticks = 0;
    m.tick_hook = [&] { m.screen.at(1, 70).ch = static_cast<std::uint8_t>('0' + ++ticks % 10); };
    m.delay_ms(1);
    std::int64_t next_tick_ms = (std::int64_t{m.ticks()} + 1) * 65536 * 1000 / 1193182 + 1;
    int before = ticks;
    m.delay_ms(static_cast<int>(next_tick_ms - term.ms_since_midnight()));
    ASSERT_EQ(ticks, before + 1);
    EXPECT_EQ(term.shown.at(1, 70), m.screen.at(1, 70));
}

TEST_F(Pump, ReadyDescriptorEndsTheWait) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<int> watched = {fds[0]};
    EXPECT_EQ(m.pump(m.now_ms() + 100, false, watched), Machine::WaitEnd::Deadline);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(m.pump(m.now_ms() + 100, false, watched), Machine::WaitEnd::Ready);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace platform
