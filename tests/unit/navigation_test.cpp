#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "ui/keys.h"
#include "ui/navigation.h"

namespace {

using console_test::Rig;
using platform::BUTTON_LEFT;
using platform::BUTTON_RIGHT;
namespace key = ui::key;

// The menu bar and its pull-downs, reduced to what the navigation acts on:
// the zones, the bindings and the choice variables. Runs until the script
// is used up and tells what it opened and ran.
struct MenuBar {
    explicit MenuBar(Rig& r) : rig(r) {}
    Rig& rig;
    std::vector<std::string> trace;
    int choice = 1;
    int pulled[5] = {0, 1, 1, 1, 1};
    static constexpr const char* TITLES[] = {"File", "Data", "Radio", "Help"};

    void bind_arrows() {
        rig.console.bind(key::LEFT, [this] { ui::LEFT_ARROW(rig.console); });
        rig.console.bind(key::RIGHT, [this] { ui::RIGHT_ARROW(rig.console); });
    }

    void pull_down() {
        const std::string name = TITLES[choice - 1];
        const int column = ui::FASTMENU_AREAS[choice - 1].left;
        const std::string below = rig.mouse.MT_SAVE();
        trace.push_back("open " + name);
        for (;;) {
            rig.mouse.MT_CLEAR();
            rig.mouse.MT_SET(key::ESC, BUTTON_RIGHT, 0, 0, 24, 79);
            rig.mouse.MT_SET(key::MOUSE_BAR, BUTTON_LEFT, 1, 0, 1, 79);
            rig.console.prompt(3, column, "One");
            rig.console.prompt(4, column, "Two");
            rig.console.menu_to(pulled[choice], name);
            rig.console.unbind(key::LEFT);
            rig.console.unbind(key::RIGHT);
            if (rig.console.last_key() == key::ESC) break;
            trace.push_back("run " + name + " " + std::to_string(pulled[choice]));
            bind_arrows();
        }
        rig.mouse.MT_CLEAR();
        rig.mouse.MT_RESTORE(below);
    }

    void run() {
        rig.console.bind(key::MOUSE_BAR, [this] { ui::FASTMENU(rig.console); });
        try {
            for (;;) {
                rig.mouse.MT_CLEAR();
                rig.mouse.MT_SET(key::ESC, BUTTON_RIGHT, 0, 0, 24, 79);
                for (const ui::BarTitle& t : ui::FASTMENU_AREAS)
                    rig.mouse.MT_SET(t.letter, BUTTON_LEFT, ui::BAR_ROW, t.left, ui::BAR_ROW, t.right);
                for (int i = 0; i < 4; ++i) rig.console.prompt(1, ui::FASTMENU_AREAS[i].left, TITLES[i]);
                rig.console.menu_to(choice, "CHOICE");
                if (rig.console.last_key() != key::ESC) bind_arrows();
                if (choice != 0) pull_down();
            }
        } catch (const platform::ScriptExhausted&) {
        }
    }
};

TEST(Navigation, LeftAndRightMoveBetweenPullDownsRoundTheBar) {
    Rig rig;
    MenuBar bar{rig};
    rig.term.keys({key::ENTER, key::LEFT, key::RIGHT, key::RIGHT, key::DOWN, key::ENTER, key::RIGHT, key::LEFT});
    bar.run();
    EXPECT_EQ(bar.trace, (std::vector<std::string>{"open File", "open Help", "open File", "open Data", "run Data 2",
                                                   "open Radio", "open Data"}));
}

TEST(Navigation, ClickOnTheMenuBarSwitchesThePullDown) {
    Rig rig;
    MenuBar bar{rig};
    rig.term.key('D');
    rig.term.click(1, 27);  // Radio, pressed and released in one report
    rig.term.click(1, 50);  // on the bar but on no title: nothing
    rig.term.click(1, 29);  // Radio again while it is open: closed and opened
    rig.term.key(key::ENTER);
    rig.term.click(1, 5);   // File
    rig.term.click(1, 15, BUTTON_RIGHT);  // a right click is Esc: back on the bar
    rig.term.click(1, 38);  // on the bar itself the title's own zone chooses Help
    bar.run();
    EXPECT_EQ(bar.trace, (std::vector<std::string>{"open Data", "open Radio", "open Radio", "run Radio 1",
                                                   "open File", "open Help"}));
}

// A pick list as the tone list sets it up: 40 items in rows 14 to 20,
// columns 57 to 61, scroll arrows at column 64 of rows 14 and 20.
struct ToneList {
    explicit ToneList(Rig& r) : rig(r) {}
    Rig& rig;
    std::vector<std::int64_t> hook_times;  // when the hook ran after a handled key

    int run(int items = 40) {
        rig.mouse.MT_CLEAR();
        rig.mouse.MT_SET(key::ENTER, BUTTON_LEFT, 0, 0, 24, 79);
        rig.mouse.MT_SET(key::ESC, BUTTON_RIGHT, 0, 0, 24, 79);
        rig.mouse.MT_SET(key::F1, BUTTON_LEFT, 0, 73, 0, 78);
        rig.mouse.MT_SET(key::MOUSE_PICK, BUTTON_LEFT, 14, 57, 20, 61);
        rig.mouse.MT_SET(key::UP, BUTTON_LEFT, 14, 64, 14, 64);
        rig.mouse.MT_SET(key::DOWN, BUTTON_LEFT, 20, 64, 20, 64);
        std::vector<std::string> texts;
        for (int i = 1; i <= items; ++i) texts.push_back(std::to_string(1000 + i).substr(1));
        rig.mouse.MHIDE();
        rig.console.stuff({key::LIST_START});
        auto chk = ui::chkarrows_hook(rig.console, rig.timer);
        return rig.console.pick_list(texts, {{14, 57, 20, 61}, 1, 0,
                                             [&](const ui::PickCall& call) {
                                                 if (call.idle) hook_times.push_back(rig.machine.now_ms());
                                                 return chk(call);
                                             },
                                             "BADTONE"});
    }
};

TEST(Navigation, HeldScrollArrowRepeatsEveryDelayUntilTheRelease) {
    Rig rig;
    ToneList list{rig};
    const std::int64_t t0 = rig.machine.now_ms();
    rig.term.press(20, 64, BUTTON_LEFT, t0 + 10);
    rig.term.release(20, 64, BUTTON_LEFT, t0 + 360);
    rig.term.key(key::ESC, t0 + 1000);
    EXPECT_EQ(list.run(), 5);
    EXPECT_EQ(rig.console.last_key(), key::ESC);
    EXPECT_EQ(list.hook_times, (std::vector<std::int64_t>{t0 + 10, t0 + 110, t0 + 210, t0 + 310}));
    EXPECT_EQ(rig.machine.mouse.hide_level, 0) << "the first hook call showed the pointer again";
    EXPECT_EQ(rig.text(14, 57, 5), "001  ");
    EXPECT_EQ(rig.text(18, 57, 5), "005  ");
}

TEST(Navigation, ReleaseArrivingBehindAKeyStillStopsTheRepeat) {
    Rig rig;
    ToneList list{rig};
    const std::int64_t t0 = rig.machine.now_ms();
    rig.term.press(20, 64, BUTTON_LEFT, t0 + 10);
    // A key and the release in the same moment, during the third delay: the
    // release is delivered although the key waits to be read, so the repeat
    // stops at the end of that delay and the key is read, not discarded.
    rig.term.key('x', t0 + 260);
    rig.term.release(20, 64, BUTTON_LEFT, t0 + 260);
    rig.term.key(key::ESC, t0 + 1000);
    EXPECT_EQ(list.run(), 4);
    EXPECT_EQ(rig.console.last_key(), key::ESC);
    EXPECT_EQ(list.hook_times, (std::vector<std::int64_t>{t0 + 10, t0 + 110, t0 + 210}));
}

TEST(Navigation, HeldArrowStopsAtTheEndOfTheList) {
    Rig rig;
    ToneList list{rig};
    const std::int64_t t0 = rig.machine.now_ms();
    rig.term.press(20, 64, BUTTON_LEFT, t0 + 10);
    rig.term.release(20, 64, BUTTON_LEFT, t0 + 2000);
    rig.term.key(key::ENTER, t0 + 2500);
    EXPECT_EQ(list.run(12), 12) << "no wrap to the first item";
    EXPECT_EQ(rig.console.last_key(), key::ENTER);
    EXPECT_EQ(rig.text(14, 57, 3), "006");
}

TEST(Navigation, ListEndingKeys) {
    struct Case {
        std::vector<int> keys;
        int result;
        int last;
    };
    const Case cases[] = {
        {{key::DOWN, key::DOWN, key::ESC}, 3, key::ESC},
        {{key::DOWN, key::ENTER}, 2, key::ENTER},
        {{'x', key::HOME, key::F2, key::DOWN, key::UP, key::MOUSE_PICK}, 1, key::MOUSE_PICK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        Rig rig;
        ToneList list{rig};
        // Typed one by one, each after the list has gone idle.
        const std::int64_t t0 = rig.machine.now_ms();
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            rig.term.key(c.keys[i], t0 + 300 * static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(list.run(), c.result);
        EXPECT_EQ(rig.console.last_key(), c.last);
        // A typed arrow waits its delay but does not repeat: no button is held.
        const auto arrows = std::count_if(c.keys.begin(), c.keys.end(), [](int k) { return k == key::UP || k == key::DOWN; });
        EXPECT_GE(rig.machine.now_ms() - t0, 100 * arrows);
        EXPECT_EQ(list.hook_times.size(), static_cast<std::size_t>(arrows));
    }
}

TEST(Navigation, ClickInsideTheListEndsItWithThePointerRowToRead) {
    Rig rig;
    ToneList list{rig};
    rig.term.click(17, 58);
    EXPECT_EQ(list.run(), 1);
    EXPECT_EQ(rig.console.last_key(), key::MOUSE_PICK);
    EXPECT_EQ(1 + rig.mouse.MROW() - 14, 4) << "the caller picks the item on the clicked row";
}

}  // namespace
