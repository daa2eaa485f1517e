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
        return *m.read_key();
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

// The delivery rules, each as the events of one wait (times in ms from its
// start; ONE_READ: in the same read as the event before). A press on row 5
// queues the click's code, a press elsewhere queues nothing.
TEST_F(Pump, DeliveryRules) {
    constexpr std::int64_t ONE_READ = -2;
    enum Kind { KEY, PRESS, RELEASE };
    struct Event {
        Kind kind;
        int value;  // KEY: the code; PRESS, RELEASE: the row
        std::int64_t at;
    };
    const struct Case {
        const char* rule;
        std::vector<Event> events;
        std::vector<int> queued;  // the keyboard queue after one wait
        int held_unread;          // buttons seen before any code is read
        int held_read;            // after every queued code has been read
        int held_next_wait;       // after the next wait
    } cases[] = {
        {"a quick click counts as released until its code is read, as held until the next wait",
         {{PRESS, 5, 0}, {RELEASE, 5, ONE_READ}}, {CLICK_CODE}, 0, BUTTON_LEFT, 0},
        {"a quick click that queues nothing is released at once",
         {{PRESS, 9, 0}, {RELEASE, 9, ONE_READ}}, {}, 0, 0, 0},
        {"a held button stays held", {{PRESS, 5, 0}}, {CLICK_CODE}, BUTTON_LEFT, BUTTON_LEFT, BUTTON_LEFT},
        {"a release in a later read is delivered though keys wait",
         {{PRESS, 5, 0}, {KEY, 'a', 10}, {RELEASE, 5, 30}}, {CLICK_CODE, 'a'}, 0, 0, 0},
        {"a click in the read of a key is looked up at once, behind the key",
         {{KEY, 'S', 0}, {PRESS, 5, ONE_READ}, {RELEASE, 5, ONE_READ}}, {'S', CLICK_CODE}, 0, BUTTON_LEFT, 0},
        {"keys of one read all arrive", {{KEY, 'a', 0}, {KEY, 'b', ONE_READ}, {KEY, 'c', ONE_READ}},
         {'a', 'b', 'c'}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Headless t;
        Machine machine{t, t};
        machine.mouse.on_press = [&] {
            if (machine.mouse.row == 5) machine.keyboard.push(CLICK_CODE);
        };
        const std::int64_t t0 = t.monotonic_ms();
        for (const Event& e : c.events) {
            const std::int64_t at = e.at == ONE_READ ? ONE_READ : t0 + e.at;
            if (e.kind == KEY) t.key(e.value, at);
            if (e.kind == PRESS) t.press(e.value, 1, BUTTON_LEFT, at);
            if (e.kind == RELEASE) t.release(e.value, 1, BUTTON_LEFT, at);
        }
        machine.delay_ms(100);
        std::vector<int> queued;
        EXPECT_EQ(machine.mouse.buttons, c.held_unread);
        while (auto code = machine.read_key()) queued.push_back(*code);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(machine.mouse.buttons, c.held_read);
        machine.delay_ms(1);
        EXPECT_EQ(machine.mouse.buttons, c.held_next_wait);
    }
}

TEST_F(Pump, AKeyIsWaitingOnceItHasArrived) {
    term.key('a', term.monotonic_ms() + 50);
    EXPECT_FALSE(m.key_waiting());
    term.advance(50);
    EXPECT_TRUE(m.key_waiting()) << "arrived, not yet delivered";
    EXPECT_EQ(m.read_key(), 'a');
    term.key('b');
    EXPECT_FALSE(m.key_waiting()) << "typed only once the program waits";
}

TEST_F(Pump, AFullKeyboardDropsKeysButNeverAMouseChange) {
    term.press(5, 1);
    for (std::size_t i = 0; i <= Keyboard::CAPACITY; ++i) term.key('k', -2);
    term.release(5, 1, BUTTON_LEFT, -2);
    m.delay_ms(10);
    int keys = 0;
    while (m.read_key()) ++keys;
    EXPECT_EQ(keys, static_cast<int>(Keyboard::CAPACITY));
    EXPECT_EQ(m.mouse.buttons, 0);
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
