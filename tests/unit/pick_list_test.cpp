/*
 * Drives the console's pick list with scripted keys and checks what it returns, draws and tells
 * its hook. Each run takes a Rig, queues keys on its terminal, and calls pick_list, which blocks
 * until a key or a hook answer ends it. RecordingHook reads the last key from the console that
 * runs the list and logs its calls, so a test can compare the log afterwards. The numbers returned
 * are 1-based items, with 0 for no choice, while window rows count from 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "ui/keys.h"

namespace {

using console_test::ENHANCED;
using console_test::Rig;
using console_test::STANDARD;
namespace key = ui::key;

// Ten items in a window of four rows: rows 5 to 8, columns 10 to 17.
constexpr int TOP = 5, LEFT = 10, BOTTOM = 8, RIGHT = 17;

// Items count from 1, so item n sits at index n - 1. The two-digit format makes "Item 01" to "Item
// 10" equally long at seven characters, one short of the eight window columns.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "Item %02d", i);
        items.push_back(text);
    }
    return items;
}

struct HookCall {
    bool idle;
    int item, row, last;
    friend bool operator==(const HookCall&, const HookCall&) = default;
};

// Ends on Enter and Esc, aborts on "q", asks for the next match on letters.
struct RecordingHook {
    // The hook holds a reference, so the rig that owns the console has to be declared before the
    // hook and outlive it.
    ui::Console& console;
    std::vector<HookCall> calls;
    int operator()(const ui::PickCall& c) {
        const int k = console.last_key();
        calls.push_back({c.idle, c.item, c.row, k});
        // An idle call still sees the last key read, so it must be answered before the key tests
        // below. Otherwise a letter already dealt with would ask for a further match.
        if (c.idle) return ui::PICK_CONTINUE;
        if (k == key::ENTER || k == key::ESC) return ui::PICK_SELECT;
        if (k == 'q') return ui::PICK_ABORT;
        // 'q' lies inside this range too, which is why the abort test comes first.
        if (k >= 'A' && k <= 'z') return ui::PICK_NEXT_MATCH;
        return ui::PICK_CONTINUE;
    }
};

TEST(PickList, MovesScrollsAndPages) {
    struct Case {
        int start_item, start_row;
        std::vector<int> keys;
        int result;
        int top_item;  // the item shown on the window's first row at the end
    };
    // The window's first item is start_item - start_row, held between 1 and 7, because 10 items in
    // 4 rows leave 7 as the last full window. Start 5 at row 2 gives 3, and start 9 at row 0 gives
    // 7. A page moves the window by four rows and keeps the highlight's row: start 2 at row 1
    // pages to item 6 with window 5, then to item 8 with window 7, since the window can move only
    // two further.
    const Case cases[] = {
        {1, 0, {key::ENTER}, 1, 1},
        {1, 0, {key::DOWN, key::DOWN, key::ENTER}, 3, 1},
        {1, 0, {key::UP, key::ENTER}, 1, 1},                           // no wrap at the top
        {10, 3, {key::DOWN, key::ENTER}, 10, 7},                       // nor at the bottom
        {1, 0, {key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::ENTER}, 5, 2},
        {5, 0, {key::UP, key::ENTER}, 4, 4},
        {1, 0, {key::PGDN, key::ENTER}, 5, 5},
        {2, 1, {key::PGDN, key::PGDN, key::ENTER}, 8, 7},
        {1, 0, {key::PGDN, key::PGDN, key::PGDN, key::ENTER}, 10, 7},  // from the last window: the last item
        {10, 3, {key::PGUP, key::ENTER}, 6, 3},
        {6, 0, {key::PGUP, key::PGUP, key::ENTER}, 1, 1},
        {5, 2, {key::CTRL_HOME, key::ENTER}, 3, 3},
        {5, 2, {key::CTRL_END, key::ENTER}, 6, 3},
        {5, 2, {key::CTRL_PGDN, key::ENTER}, 10, 7},
        {5, 2, {key::CTRL_PGUP, key::ENTER}, 1, 1},
        {9, 0, {key::ENTER}, 9, 7},    // the window stays full as far as the list allows
        {3, 3, {key::ENTER}, 3, 1},    // nothing above item 1
        {20, 0, {key::ENTER}, 10, 7},
        {0, 0, {key::ENTER}, 1, 1},
        {4, 9, {key::ENTER}, 4, 1},
        {4, 1, {key::ESC}, 4, 3},
        {4, 1, {key::HOME, key::END, 'x', key::F2, key::ESC}, 4, 3},  // passed to the hook, not handled
        {4, 1, {key::DOWN, 'q'}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start_item << " at row " << c.start_row << ", keys "
                                        << testing::PrintToString(c.keys));
        Rig rig;
        RecordingHook hook{rig.console, {}};
        rig.term.keys(c.keys);
        // std::ref passes the hook itself, so its log is not lost in a copy.
        const int got = rig.console.pick_list(numbered(10), {{TOP, LEFT, BOTTOM, RIGHT}, c.start_item, c.start_row,
                                              std::ref(hook), "LIST"});
        EXPECT_EQ(got, c.result);
        // Eight columns are read, so the seven-character item must be followed by one blank.
        EXPECT_EQ(rig.text(TOP, LEFT, 8), numbered(10)[static_cast<std::size_t>(c.top_item - 1)] + " ");
        EXPECT_EQ(rig.console.last_key(), c.keys.back());
        // A list that ended too early would leave scripted keys unread.
        EXPECT_TRUE(rig.term.script_done());
    }
}

TEST(PickList, DrawsTheWindowWithTheHighlight) {
    Rig rig;
    // Dots everywhere make a stray write visible: the ten-column readings below begin at column 9
    // and end at column 18, one outside the window on either side.
    rig.screen.fill(0, 0, 24, 79, '.', 0x07);
    rig.term.key(key::ENTER);
    rig.console.pick_list({"one", "two", "a very long text"}, {{TOP, LEFT, BOTTOM, RIGHT}, 2, 1, {}, "L"});
    EXPECT_EQ(rig.text(TOP - 1, LEFT - 1, 10), "..........");
    EXPECT_EQ(rig.text(TOP, LEFT - 1, 10), ".one     .");
    EXPECT_EQ(rig.text(TOP + 1, LEFT - 1, 10), ".two     .");
    EXPECT_EQ(rig.text(TOP + 2, LEFT - 1, 10), ".a very l.");
    EXPECT_EQ(rig.text(TOP + 3, LEFT - 1, 10), ".        .") << "rows past the list are blank";
    EXPECT_EQ(rig.text(BOTTOM + 1, LEFT, 8), "........");
    EXPECT_EQ(rig.attr(TOP, LEFT), STANDARD);
    // The highlight covers the full row: "two" ends at column 12, yet column 17 has the attribute
    // as well.
    EXPECT_EQ(rig.attr(TOP + 1, RIGHT), ENHANCED);
    EXPECT_EQ(rig.console.cursor_row(), TOP + 1);
    EXPECT_EQ(rig.console.cursor_col(), LEFT);
}

TEST(PickList, HookRunsOnceAfterAHandledKeyWhenNoKeyWaits) {
    Rig rig;
    RecordingHook hook{rig.console, {}};
    rig.term.keys({key::DOWN, key::DOWN, key::ENTER});
    EXPECT_EQ(rig.console.pick_list(numbered(10), {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, std::ref(hook), "L"}), 3);
    // Scripted keys do not count as waiting, so an idle call follows each Down, while Enter brings
    // the one call that is not idle.
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{true, 2, 1, key::DOWN},
                                                 {true, 3, 2, key::DOWN},
                                                 {false, 3, 2, key::ENTER}}));

    // Keys already waiting are read first: the hook sees only the Enter.
    hook.calls.clear();
    rig.console.stuff({key::DOWN, key::DOWN, key::ENTER});
    EXPECT_EQ(rig.console.pick_list(numbered(10), {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, std::ref(hook), "L"}), 3);
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{false, 3, 2, key::ENTER}}));

    // So is a key that the keyboard holds.
    hook.calls.clear();
    rig.machine.keyboard.push(key::DOWN);
    rig.machine.keyboard.push(key::DOWN);
    rig.term.key(key::ENTER);
    EXPECT_EQ(rig.console.pick_list(numbered(10), {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, std::ref(hook), "L"}), 3);
    // Only the second Down finds nothing waiting behind it, so the single idle call already
    // reports item 3.
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{true, 3, 2, key::DOWN}, {false, 3, 2, key::ENTER}}));
}

TEST(PickList, NextMatchAnswerMovesToTheNextItemWithTheKey) {
    const std::vector<std::string> fruit = {"Apple", "banana", "Berry", "Cherry", "Blue"};
    struct Case {
        std::vector<int> keys;
        int result;
    };
    // The search ignores case, starts after the current item and wraps: four times 'b' from Apple
    // goes to 2, 3, 5 and back to 2. 'z' matches nothing and leaves the highlight on item 1.
    const Case cases[] = {
        {{'b'}, 2}, {{'B', 'b'}, 3}, {{'b', 'b', 'b'}, 5}, {{'b', 'b', 'b', 'b'}, 2}, {{'c'}, 4}, {{'z'}, 1}, {{'a'}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        Rig rig;
        RecordingHook hook{rig.console, {}};
        rig.term.keys(c.keys);
        rig.term.key(key::ENTER);
        // The window has just two rows, so a match such as item 5 lies outside it and the list
        // must scroll.
        EXPECT_EQ(rig.console.pick_list(fruit, {{TOP, LEFT, TOP + 1, RIGHT}, 1, 0, std::ref(hook), "L"}), c.result);
    }
}

TEST(PickList, BoundKeysRunTheirProcedureInstead) {
    Rig rig;
    RecordingHook hook{rig.console, {}};
    std::string seen;
    rig.console.bind(key::F1, [&] { seen = std::string(rig.console.wait_variable()); });
    // A bound Enter no longer ends the list or reaches the hook, so Esc has to finish it.
    rig.console.bind(key::ENTER, [&] {});
    rig.term.keys({key::F1, key::ENTER, key::ESC});
    EXPECT_EQ(rig.console.pick_list(numbered(3), {{TOP, LEFT, BOTTOM, RIGHT}, 2, 0, std::ref(hook), "BADTONE"}), 2);
    EXPECT_EQ(seen, "BADTONE");
    EXPECT_EQ(hook.calls, (std::vector<HookCall>{{false, 2, 1, key::ESC}}));
}

TEST(PickList, EmptyListEndsWithZeroAtOnce) {
    Rig rig;
    // No key is scripted here: the call has to return without reading one.
    EXPECT_EQ(rig.console.pick_list({}, {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, {}, "L"}), 0);
}

TEST(PickList, WithoutAHookEnterTakesTheItemAndEscGivesZero) {
    Rig rig;
    rig.term.keys({'x', key::DOWN, key::ENTER});
    EXPECT_EQ(rig.console.pick_list(numbered(5), {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, {}, "L"}), 2);
    rig.term.keys({key::DOWN, key::ESC});
    // Down had moved to item 2, but without a hook Esc drops the choice. With RecordingHook, Esc
    // returns the highlighted item instead.
    EXPECT_EQ(rig.console.pick_list(numbered(5), {{TOP, LEFT, BOTTOM, RIGHT}, 1, 0, {}, "L"}), 0);
    EXPECT_EQ(rig.console.last_key(), key::ESC);
}

}  // namespace
