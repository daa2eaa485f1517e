/*
 * Drives the console's menus and key waits from a scripted terminal and checks what they return,
 * draw and leave behind. A test builds a fresh Rig, queues its keys, defines items with prompt and
 * calls menu_to, or calls wait_key directly. The keys must be queued before the call, which reads
 * them until one ends the wait. Items last for one menu only, while stuffed codes carry over from
 * one wait to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "ui/keys.h"

namespace {

using console_test::ENHANCED;
using console_test::Rig;
using console_test::STANDARD;
namespace key = ui::key;

// The initials S, R and B differ, so a single letter can pick each item. Tests also count on row
// 4, column 25 for the second.
void radio_items(ui::Console& c) {
    c.prompt(3, 25, "Send", "Send Current Data to Radio");
    c.prompt(4, 25, "Receive", "Load data from Radio");
    c.prompt(5, 25, "Band", "Select VHF, UHF or 800 MHz operating band");
}

// The start is cut to a whole number and held between 1 and the item count: 2.9 gives 2, -4 gives
// 1, and 99 with three items gives 3. Text starts at 1, even "2".
TEST(Menu, FirstHighlightedItemComesFromTheVariable) {
    struct Case {
        ui::Value start;
        int items;
        int highlighted;
    };
    const Case cases[] = {
        {3, 2, 2},   {2, 3, 2},   {1, 3, 1},   {0, 3, 1},   {-4, 3, 1},
        {99, 3, 3},  {2.9, 3, 2}, {"2", 3, 1}, {"", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "items " << c.items << ", start " << c.start.number() << " '" << c.start.text() << "'");
        Rig rig;
        for (int i = 0; i < c.items; ++i) rig.console.prompt(3 + i, 5, std::string(1, static_cast<char>('A' + i)) + "item");
        // Enter alone takes the item highlighted first, so the result shows the start without any
        // movement.
        rig.term.key(key::ENTER);
        ui::Value v = c.start;
        EXPECT_EQ(rig.console.menu_to(v, "CHOICE"), c.highlighted);
        // The variable ends up holding a number even where it began as text.
        EXPECT_EQ(v, ui::Value(c.highlighted));
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(rig.attr(3 + i, 5), i + 1 == c.highlighted ? ENHANCED : STANDARD) << "item " << i + 1;
    }
}

// A letter in either case chooses at once, arrows wrap at both ends, and PgUp, PgDn and Ctrl-W
// take the current item. Esc gives 0, and keys without a meaning are passed over.
TEST(Menu, Keys) {
    struct Case {
        int start;
        std::vector<int> keys;
        int choice;
        int last;
    };
    const Case cases[] = {
        {2, {'s'}, 1, 's'},
        {2, {'S'}, 1, 'S'},
        {1, {'r'}, 2, 'r'},
        {1, {'B'}, 3, 'B'},
        {2, {'x', key::ENTER}, 2, key::ENTER},
        {1, {key::UP, key::ENTER}, 3, key::ENTER},
        {3, {key::DOWN, key::ENTER}, 1, key::ENTER},
        {1, {key::LEFT, key::LEFT, key::ENTER}, 2, key::ENTER},
        {3, {key::RIGHT, key::RIGHT, key::ENTER}, 2, key::ENTER},
        {2, {key::END, key::ENTER}, 3, key::ENTER},
        {2, {key::HOME, key::ENTER}, 1, key::ENTER},
        {2, {key::PGUP}, 2, key::PGUP},
        {2, {key::PGDN}, 2, key::PGDN},
        {2, {key::CTRL_W}, 2, key::CTRL_W},
        {2, {key::ESC}, 0, key::ESC},
        {2, {key::F2, key::TAB, key::F1, key::CTRL_U, 200, key::ENTER}, 2, key::ENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", first key " << c.keys[0]);
        Rig rig;
        radio_items(rig.console);
        rig.term.keys(c.keys);
        int v = c.start;
        EXPECT_EQ(rig.console.menu_to(v, "RCHOICE"), c.choice);
        EXPECT_EQ(v, c.choice);
        EXPECT_EQ(rig.console.last_key(), c.last);
        // Every key must have been used, so a menu that ended too early fails here.
        EXPECT_TRUE(rig.term.script_done());
    }
}

TEST(Menu, ItemsAreDefinedAnewBeforeEachChoice) {
    Rig rig;
    radio_items(rig.console);
    rig.term.key(key::ENTER);
    int v = 1;
    EXPECT_EQ(rig.console.menu_to(v, "RCHOICE"), 1);
    v = 2;
    // No key is queued for this call: a menu without items returns 0 at once and sets the variable
    // to 0.
    EXPECT_EQ(rig.console.menu_to(v, "RCHOICE"), 0) << "no items left from the last menu";
    EXPECT_EQ(v, 0);
}

// The start column is (79 - length) / 2 rounded down: 27 characters give 26, 40 give 19, and 79
// give 0.
TEST(Menu, MessagesAreCentredOnRow24AndLongerOnesBlanked) {
    Rig rig;
    // The # signs mark cells the menu has not touched, so both drawing and blanking can be
    // counted.
    rig.screen.fill(24, 0, 24, 79, '#', 0x07);
    rig.console.prompt(3, 5, "Load File", "Load a saved file from disk");      // 27: column 26
    rig.console.prompt(4, 5, "Quit", "Quit program and return to DOS {Confirm}");  // 40: column 19
    rig.console.prompt(5, 5, "General");
    rig.console.prompt(6, 5, "Long", std::string(90, 'm'));
    std::vector<std::string> rows;
    // A bound key does not end the menu, so the row can be copied while each item is highlighted.
    rig.console.bind(key::F1, [&] { rows.push_back(rig.text(24, 0, 80)); });
    // F1 is pressed on items 1, 2, 1, 3 and 4 in turn, which gives the five rows below.
    rig.term.keys({key::F1, key::DOWN, key::F1, key::UP, key::F1, key::DOWN, key::DOWN, key::F1,
                   key::DOWN, key::F1, key::ESC});
    int v = 1;
    rig.console.menu_to(v, "MCHOICE");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], std::string(26, '#') + "Load a saved file from disk" + std::string(27, '#'));
    EXPECT_EQ(rows[1], std::string(19, '#') + "Quit program and return to DOS {Confirm}" + std::string(21, '#'));
    // The 40 cells of the longer message are blanked before the shorter one is drawn inside them:
    // 7 blanks, 27 characters, 6 blanks.
    EXPECT_EQ(rows[2], std::string(19, '#') + std::string(7, ' ') + "Load a saved file from disk" +
                           std::string(6, ' ') + std::string(21, '#'));
    EXPECT_EQ(rows[3], std::string(19, '#') + std::string(40, ' ') + std::string(21, '#'))
        << "an empty message only blanks";
    EXPECT_EQ(rows[4], std::string(79, 'm') + "#") << "cut to 79 characters";
    EXPECT_EQ(rig.attr(24, 30), STANDARD);
}

TEST(Menu, MenusWithoutMessagesLeaveRow24Alone) {
    Rig rig;
    rig.screen.say(24, 0, "a hint written by the screen");
    // The second round shows that the end of the first menu left the row alone too.
    for (int round = 0; round < 2; ++round) {
        rig.console.prompt(3, 35, "General");
        rig.console.prompt(4, 35, "About");
        rig.term.keys({key::DOWN, key::ENTER});
        int v = 1;
        rig.console.menu_to(v, "HCHOICE");
    }
    EXPECT_EQ(rig.text(24, 0, 28), "a hint written by the screen");
}

TEST(Menu, BoundProcedureSeesTheWaitAndTheMenuGoesOn) {
    Rig rig;
    // Set beforehand, so that hiding during the wait and restoring afterwards can both be seen.
    rig.machine.screen.cursor_visible = true;
    radio_items(rig.console);
    struct Seen {
        std::string variable;
        int row, col;
        bool cursor;
    };
    std::vector<Seen> seen;
    rig.console.bind(key::F1, [&] {
        // The name is copied into a string, because the console clears it once the wait is over.
        seen.push_back({std::string(rig.console.wait_variable()), rig.console.cursor_row(),
                        rig.console.cursor_col(), rig.machine.screen.cursor_visible});
    });
    rig.console.bind(key::ENTER, [&] { seen.push_back({"enter", 0, 0, false}); });
    rig.term.keys({key::DOWN, key::F1, key::ENTER, key::ESC});
    int v = 1;
    EXPECT_EQ(rig.console.menu_to(v, "RCHOICE"), 0) << "the bound Enter does not choose";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].variable, "RCHOICE");
    EXPECT_EQ(seen[0].row, 4);
    EXPECT_EQ(seen[0].col, 25);
    EXPECT_FALSE(seen[0].cursor) << "the cursor is hidden during the wait";
    EXPECT_EQ(seen[1].variable, "enter");
    EXPECT_TRUE(rig.machine.screen.cursor_visible) << "and shown again afterwards";
    EXPECT_EQ(rig.console.wait_variable(), "");
}

// The procedure unbinds itself while it is still running, so the console has to bear a change to
// its bindings in the middle of a call.
TEST(Menu, BindingRemovedByItsOwnProcedure) {
    Rig rig;
    int runs = 0;
    rig.console.bind(key::F1, [&] {
        ++runs;
        rig.console.unbind(key::F1);
    });
    radio_items(rig.console);
    rig.term.keys({key::F1, key::F1, key::ENTER});
    int v = 1;
    rig.console.menu_to(v, "RCHOICE");
    EXPECT_EQ(runs, 1) << "the second F1 is an ordinary key, ignored by the menu";
    EXPECT_FALSE(rig.console.bound(key::F1));
}

// Esc leaves the first menu, and Up and Enter remain for the second. The typed R would choose
// Radio there, but Enter comes before it and R is left for the last wait.
TEST(KeyStuffing, EscUpEnterAcrossTwoMenus) {
    Rig rig;
    rig.machine.keyboard.push('x');  // typed before the stuffing: discarded
    rig.console.stuff({key::ESC, key::UP, key::ENTER});
    rig.machine.keyboard.push('R');  // typed afterwards: read after the stuffed codes
    radio_items(rig.console);
    int first = 2;
    EXPECT_EQ(rig.console.menu_to(first, "RCHOICE"), 0);
    EXPECT_EQ(rig.console.last_key(), key::ESC);
    rig.console.prompt(1, 5, "File");
    rig.console.prompt(1, 15, "Data");
    rig.console.prompt(1, 25, "Radio");
    rig.console.prompt(1, 35, "Help");
    int bar = 1;
    EXPECT_EQ(rig.console.menu_to(bar, "CHOICE"), 4) << "one item back from File wraps to Help";
    EXPECT_EQ(rig.console.last_key(), key::ENTER);
    EXPECT_EQ(rig.console.wait_key(), 'R');
}

TEST(KeyStuffing, AnEmptySequenceOnlyDiscardsAndStuffingReplacesStuffing) {
    Rig rig;
    rig.machine.keyboard.push('a');
    rig.console.stuff({'b', 'c'});
    rig.console.stuff({'d'});
    // This key is still with the terminal and comes in at a later wait, behind the stuffed d.
    rig.term.key('e');
    EXPECT_EQ(rig.console.wait_key(), 'd');
    EXPECT_EQ(rig.console.wait_key(), 'e');
    rig.machine.keyboard.push('f');
    rig.console.stuff({});
    EXPECT_FALSE(rig.console.key_waiting());
    EXPECT_EQ(rig.console.wait_key(0.5), 0);
}

// A direct key wait passes over the bindings and hands the code to its caller, unlike a menu,
// which would run the procedure.
TEST(KeyWait, F1ReturnsItsCodeAndRunsNothing) {
    Rig rig;
    int runs = 0;
    rig.console.bind(key::F1, [&] { ++runs; });
    rig.term.keys({key::F1, key::F2});
    EXPECT_EQ(rig.console.wait_key(), 28);
    EXPECT_EQ(rig.console.last_key(), 28);
    EXPECT_EQ(rig.console.wait_key(2), -1);
    EXPECT_EQ(runs, 0);
}

// The key comes at 1500 ms. The first wait ends at 1000 without it, and the second, which could
// last until 2000, ends as soon as it arrives.
TEST(KeyWait, TimeLimitInSeconds) {
    Rig rig;
    const std::int64_t t0 = rig.machine.now_ms();
    rig.term.key('k', t0 + 1500);
    EXPECT_EQ(rig.console.wait_key(1), 0);
    EXPECT_EQ(rig.machine.now_ms(), t0 + 1000);
    EXPECT_EQ(rig.console.last_key(), 0) << "nothing was read yet";
    EXPECT_EQ(rig.console.wait_key(1), 'k');
    EXPECT_EQ(rig.machine.now_ms(), t0 + 1500);
    EXPECT_EQ(rig.console.last_key(), 'k');
    EXPECT_EQ(rig.console.wait_key(0.25), 0);
    EXPECT_EQ(rig.console.last_key(), 'k') << "a time-out is no key";
}

TEST(KeyWait, ClicksAndKeysArriveInOrder) {
    Rig rig;
    // The zone covers the whole screen, so the click at row 5, column 5 turns into code 13 and
    // takes its place between the two keys.
    rig.mouse.MT_SET(13, 1, 0, 0, 24, 79);
    rig.term.key('a');
    rig.term.click(5, 5);
    rig.term.key('b');
    EXPECT_EQ(rig.console.wait_key(), 'a');
    EXPECT_EQ(rig.console.wait_key(), 13);
    EXPECT_EQ(rig.console.wait_key(), 'b');
}

}  // namespace
