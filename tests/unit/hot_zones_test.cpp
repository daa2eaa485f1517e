/*
 * Checks the mouse services: a table of screen zones that turns clicks into key codes, its saved
 * images, and the button, area and pointer calls. A press given to the headless terminal reaches
 * the machine's mouse state through pump(), which runs the registered handler; the handler
 * searches the zones from newest to oldest and pushes the code found into the keyboard queue,
 * where the tests read it. Terminal, machine and mouse are new for each test, but inside one test
 * the held buttons, the zones and the queue carry over from click to click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/mouse.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace {

using platform::BUTTON_LEFT;
using platform::BUTTON_MIDDLE;
using platform::BUTTON_RIGHT;

// The order of the members matters: the machine is built on the terminal and the mouse on the
// machine, so each must exist before the next.
struct MouseFixture : ::testing::Test {
    platform::Headless term;
    platform::Machine machine{term, term};
    native::Mouse mouse{machine};

    void SetUp() override {
        ASSERT_TRUE(mouse.ISMOUSE());
        // Reset leaves the pointer hidden and no handler registered, so showing the pointer and
        // registering have to come after it.
        mouse.MRESET();
        mouse.MUNHIDE();
        mouse.MKEYBOARD(true);
    }

    // Presses the buttons at a cell, lets the pump deliver the press, and
    // returns the codes the click put in the keyboard queue.
    std::vector<int> press(int row, int col, int buttons) {
        for (int b : {BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE})
            if (buttons & b) term.press(row, col, b);
        machine.pump(machine.now_ms() + 1, false);
        machine.pump(machine.now_ms() + 1, false);
        // The queue is drained before the buttons go up, so the codes belong to the press, and the
        // next click starts with an empty queue.
        std::vector<int> codes;
        while (auto c = machine.keyboard.pop()) codes.push_back(*c);
        // Without the release the next press would add to the buttons still held: a right click
        // after a left one would read as 3 instead of 2.
        for (int b : {BUTTON_LEFT, BUTTON_RIGHT, BUTTON_MIDDLE})
            if (buttons & b) term.release(row, col, b);
        machine.pump(machine.now_ms() + 1, false);
        machine.pump(machine.now_ms() + 1, false);
        return codes;
    }
};

TEST_F(MouseFixture, LaterZonesWinAndButtonsMustMatchExactly) {
    // The arguments are the key code, the buttons, then top row, left column, bottom row and right
    // column, with both corners inside the zone.
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(28, 1, 0, 73, 0, 78);
    mouse.MT_SET(99, 3, 10, 0, 10, 79);  // left and right together on row 10
    mouse.MT_SET(77, 0, 20, 0, 20, 79);  // any buttons on row 20
    struct Case {
        int row, col, buttons;
        std::vector<int> codes;
    };
    // A zone that covers the cell but wants other buttons is passed over and the search goes on.
    // At row 10 the left button is 1, not 3, so zone 99 is skipped and the older 13 answers; the
    // right button at 5,10 finds no zone at all.
    const Case cases[] = {
        {0, 75, BUTTON_LEFT, {28}},
        {0, 73, BUTTON_LEFT, {28}},
        {0, 79, BUTTON_LEFT, {13}},
        {5, 10, BUTTON_LEFT, {13}},
        {5, 10, BUTTON_RIGHT, {}},
        {24, 79, BUTTON_LEFT, {13}},
        {10, 5, BUTTON_LEFT, {13}},  // the left button alone is not left and right
        {20, 5, BUTTON_MIDDLE, {77}},
        {20, 5, BUTTON_RIGHT, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col << " buttons " << c.buttons);
        EXPECT_EQ(press(c.row, c.col, c.buttons), c.codes);
    }
}

// The match is on the whole button state, not on the button that just went down: right pressed
// while left is held gives 3, so neither the zone for 1 nor the one for 2 answers.
TEST_F(MouseFixture, LeftAndRightHeldTogetherMatchOnlyZonesForBoth) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(27, 2, 0, 0, 24, 79);
    // Left pressed, then right while left is held: the second press sees 3.
    term.press(5, 5, BUTTON_LEFT);
    term.press(5, 5, BUTTON_RIGHT);
    machine.pump(machine.now_ms() + 5, false);
    EXPECT_EQ(machine.keyboard.pop(), 13);
    machine.pump(machine.now_ms() + 5, false);
    EXPECT_TRUE(machine.keyboard.empty()) << "no zone for left and right together";

    mouse.MT_SET(33, 3, 0, 0, 24, 79);
    mouse.MT_SET(44, 0, 5, 5, 5, 5);
    term.press(5, 5, BUTTON_MIDDLE);  // now left, right and middle
    // The buttons are still 7 here, but the cell lies outside the one-cell zone 44, and the
    // remaining zones want 1, 2 or 3.
    term.press(6, 6, BUTTON_MIDDLE);
    machine.pump(machine.now_ms() + 5, false);
    EXPECT_EQ(machine.keyboard.pop(), 44) << "button 0 matches any state";
    machine.pump(machine.now_ms() + 5, false);
    EXPECT_TRUE(machine.keyboard.empty()) << "3 is not 7";
    EXPECT_TRUE(mouse.MINAREA(7, 6, 6, 6, 6));
    EXPECT_FALSE(mouse.MINAREA(3, 6, 6, 6, 6));
}

// A match with code 0 ends the search just like any other, but pushes nothing. The cells 13,15 and
// 11,21 lie one row and one column outside the area, so the older zone answers there.
TEST_F(MouseFixture, KeyZeroZoneSuppressesOlderZonesInsideItsArea) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(0, 1, 10, 10, 12, 20);
    EXPECT_EQ(press(11, 15, BUTTON_LEFT), std::vector<int>{});
    EXPECT_EQ(press(12, 20, BUTTON_LEFT), std::vector<int>{});
    EXPECT_EQ(press(13, 15, BUTTON_LEFT), std::vector<int>{13});
    EXPECT_EQ(press(11, 21, BUTTON_LEFT), std::vector<int>{13});
}

TEST_F(MouseFixture, OverrideKeyReplacesEveryNonZeroHit) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(0, 1, 0, 0, 0, 79);
    // The return value tells whether a handler was registered before this call, not whether the
    // call worked; SetUp had registered one.
    EXPECT_TRUE(mouse.MKEYBOARD(true, 250)) << "the handler was registered before";
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{250});
    EXPECT_EQ(press(0, 5, BUTTON_LEFT), std::vector<int>{}) << "a key 0 zone still yields nothing";
    EXPECT_TRUE(mouse.MKEYBOARD(true));  // one argument: the override goes
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{13});
    EXPECT_TRUE(mouse.MKEYBOARD(false));
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{}) << "no events registered";
    EXPECT_EQ(mouse.MRESET(), 2);
    EXPECT_FALSE(mouse.MKEYBOARD(true)) << "reset cleared the registered flag";
}

TEST_F(MouseFixture, FullKeyboardQueueDropsTheClickCode) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    for (std::size_t i = 0; i < platform::Keyboard::CAPACITY; ++i) ASSERT_TRUE(machine.keyboard.push('b'));
    // The state is set by hand because the handler is called without the pump; with no button
    // down, zone 13 wouldn't match and no code would be offered to the full queue.
    machine.mouse.buttons = BUTTON_LEFT;
    machine.mouse.on_press();  // the handler, run while the queue is full
    std::size_t n = 0;
    while (auto c = machine.keyboard.pop()) {
        EXPECT_EQ(*c, 'b');
        ++n;
    }
    EXPECT_EQ(n, platform::Keyboard::CAPACITY);
}

TEST_F(MouseFixture, SaveImageLayout) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(0x1234, 2, 1, 2, 3, 4);
    const std::string image = mouse.MT_SAVE();
    // The header is three 16-bit words, low byte first, for zones in use, capacity and most ever
    // used, then a byte of 1. Each zone adds seven bytes: the code in two, the buttons, and four
    // bounds, where 0x18 is row 24 and 0x4F column 79. Two zones make 7 + 2 * 7 = 21 bytes. The
    // length is passed because the zeros would otherwise end the string.
    const std::string expected("\x02\x00\x02\x00\x02\x00\x01"
                               "\x0d\x00\x01\x00\x00\x18\x4f"
                               "\x34\x12\x02\x01\x02\x03\x04",
                               21);
    EXPECT_EQ(image, expected);

    // Clearing resets only the count, so the image shrinks to its header while capacity and
    // most-ever stay at 2.
    mouse.MT_CLEAR();
    EXPECT_EQ(mouse.MT_SAVE(), std::string("\x00\x00\x02\x00\x02\x00\x01", 7));
    mouse.MT_SET(27, 2, 0, 0, 24, 79);
    EXPECT_EQ(mouse.capacity(), 2) << "reuses the array; most-ever stays 2";
    EXPECT_EQ(mouse.MT_SAVE().substr(0, 7), std::string("\x01\x00\x02\x00\x02\x00\x01", 7));

    ASSERT_TRUE(mouse.MT_RESTORE(image));
    EXPECT_EQ(mouse.MT_SAVE(), image);
    EXPECT_EQ(mouse.zones()[1], (native::HotZone{0x1234, 2, 1, 2, 3, 4}));
}

TEST_F(MouseFixture, SetArgumentsKeepTheirLowBits) {
    // The code keeps 16 bits and the other arguments 8: -1 becomes 0xFFFF, 0x101 becomes 1 and
    // 0x105 becomes 5.
    mouse.MT_SET(-1, 0x101, 0x100 + 5, 5, 5, 5);
    EXPECT_EQ(mouse.zones().at(0), (native::HotZone{0xFFFF, 1, 5, 5, 5, 5}));
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{-1}) << "a 16-bit code reads back signed";
}

// Each level saves its table, clears it and sets its own zones; the images go back in reverse
// order. Most-ever was 3 in the inner table and is 1 again after the outer image returns.
TEST_F(MouseFixture, RestoreNestsLikeAStack) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    const std::string outer = mouse.MT_SAVE();
    mouse.MT_CLEAR();
    mouse.MT_SET(27, 2, 0, 0, 24, 79);
    mouse.MT_SET(250, 1, 5, 5, 9, 9);
    mouse.MT_SET(5, 1, 5, 10, 5, 10);
    const std::string inner = mouse.MT_SAVE();
    mouse.MT_CLEAR();
    mouse.MT_SET(28, 1, 0, 73, 0, 78);
    EXPECT_TRUE(mouse.MT_RESTORE(inner));
    EXPECT_EQ(press(6, 6, BUTTON_LEFT), std::vector<int>{250});
    mouse.MT_CLEAR();
    EXPECT_TRUE(mouse.MT_RESTORE(outer));
    EXPECT_EQ(press(6, 6, BUTTON_LEFT), std::vector<int>{13});
    EXPECT_EQ(mouse.MT_SAVE().substr(4, 2), std::string("\x01\x00", 2)) << "most-ever comes back from the image";
}

TEST_F(MouseFixture, RestoreOfAnImageFromBeforeAnyZone) {
    const std::string empty = mouse.MT_SAVE();
    ASSERT_EQ(empty, std::string("\x00\x00\x00\x00\x00\x00\x01", 7));
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    // False doesn't mean that the old table was kept: zone 13 is gone, and the table is empty but
    // usable.
    EXPECT_FALSE(mouse.MT_RESTORE(empty));
    EXPECT_TRUE(mouse.zones().empty());
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{});
    EXPECT_TRUE(mouse.MT_SET(28, 1, 0, 0, 24, 79)) << "the table grows again";
    EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{28});
}

TEST_F(MouseFixture, UntrustworthyImagesAreRefusedLeavingAnEmptyGrowableTable) {
    mouse.MT_SET(13, 1, 0, 0, 24, 79);
    mouse.MT_SET(27, 2, 0, 0, 24, 79);
    const std::string good = mouse.MT_SAVE();
    // The good image has 21 bytes, so the cuts and the extra byte miss the length its count calls
    // for. Three zones would need 28 bytes.
    const std::string cases[] = {
        "",
        std::string("\x01\x00", 2),
        good.substr(0, 20),
        good + "x",
        std::string("\x03\x00\x02\x00\x03\x00\x01", 7) + good.substr(7),  // length says 3 zones
        std::string("\x02\x00\x01\x00\x02\x00\x01", 7) + good.substr(7),  // count above capacity
    };
    for (const std::string& image : cases) {
        SCOPED_TRACE(testing::Message() << "image of " << image.size() << " bytes");
        // Each round starts from a filled table, so the empty one found below can only come from
        // the refused image.
        ASSERT_TRUE(mouse.MT_RESTORE(good));
        EXPECT_FALSE(mouse.MT_RESTORE(image));
        EXPECT_TRUE(mouse.zones().empty());
        EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{});
        EXPECT_TRUE(mouse.MT_SET(5, 1, 0, 0, 24, 79));
        EXPECT_EQ(press(5, 5, BUTTON_LEFT), std::vector<int>{5});
    }
}

// The two queries treat the mask differently. With left and right down the state is 3: MBUTTON
// wants each bit of its mask held, so 1 passes and 5 fails for lack of the middle button. MINAREA
// wants the exact state, so 1 fails, and there 0 means that the buttons don't count.
TEST_F(MouseFixture, ButtonAndAreaQueriesReadTheDeliveredState) {
    EXPECT_FALSE(mouse.MBUTTON(0));
    term.press(24, 79, BUTTON_LEFT);
    term.press(24, 79, BUTTON_RIGHT);
    machine.pump(machine.now_ms() + 5, false);
    machine.pump(machine.now_ms() + 5, false);
    EXPECT_EQ(mouse.MROW(), 24);
    EXPECT_EQ(mouse.MCOL(), 79);
    EXPECT_FALSE(mouse.MBUTTON(0)) << "mask 0 is always false";
    EXPECT_TRUE(mouse.MBUTTON(1));
    EXPECT_TRUE(mouse.MBUTTON(3));
    EXPECT_FALSE(mouse.MBUTTON(5));
    EXPECT_TRUE(mouse.MINAREA(0, 24, 79, 24, 79));
    EXPECT_TRUE(mouse.MINAREA(3, 0, 0, 24, 79));
    EXPECT_FALSE(mouse.MINAREA(1, 0, 0, 24, 79));
    EXPECT_TRUE(mouse.MINAREA(0, 24, 79, -1, -1)) << "bounds compare unsigned";
    EXPECT_FALSE(mouse.MINAREA(0, 0, 0, 23, 79));
}

// The level runs 0, -1, -2, -1, so one show after two hides still leaves the pointer hidden;
// further shows stop at 0.
TEST_F(MouseFixture, HideAndShowNest) {
    EXPECT_EQ(machine.mouse.hide_level, 0);
    mouse.MHIDE();
    mouse.MHIDE();
    mouse.MUNHIDE();
    EXPECT_EQ(machine.mouse.hide_level, -1);
    mouse.MUNHIDE();
    mouse.MUNHIDE();
    EXPECT_EQ(machine.mouse.hide_level, 0) << "a show never goes past visible";
    mouse.MRESET();
    EXPECT_EQ(machine.mouse.hide_level, -1) << "reset hides the pointer";
}

TEST(MouseWithoutDriver, EveryServiceIsHarmless) {
    // The second argument leaves the terminal without a mouse. The calls then change no state: the
    // hide level stays 0 and no handler is set.
    platform::Headless term(true, false);
    platform::Machine machine{term, term};
    native::Mouse mouse{machine};
    EXPECT_FALSE(mouse.ISMOUSE());
    EXPECT_EQ(mouse.MRESET(), 0);
    mouse.MSETCURS(32767, 32512);
    mouse.MHIDE();
    mouse.MUNHIDE();
    mouse.MKEYBOARD(true);
    EXPECT_EQ(machine.mouse.hide_level, 0);
    EXPECT_FALSE(machine.mouse.on_press);
    mouse.MT_SET(13, 0, 0, 0, 24, 79);
    machine.mouse.buttons = BUTTON_LEFT;  // whatever the state says, there is no mouse
    EXPECT_FALSE(mouse.MBUTTON(1));
    EXPECT_FALSE(mouse.MINAREA(0, 0, 0, 24, 79));
}

}  // namespace
