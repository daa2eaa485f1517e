/*
 * Checks the drawing of boxes with shadows, the main screen, saved areas, the cursor and the mouse
 * highlight, in colour and in monochrome. Each test fills the text screen with a known pattern,
 * makes a call on ui::Windows, and compares the cells with a copy taken before. Cells that should
 * not change are checked as strictly as the drawn ones. Several tests also require the caller's
 * colours and the mouse hide level to be as they were after the call.
 */
#include "ui/windows.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/headless.h"

namespace {

using platform::Cell;

constexpr std::uint8_t LIGHT = 0xB0;   // "░"
constexpr std::uint8_t MEDIUM = 0xB1;  // "▒"

// A whole screen stack for one test. The members are initialised in the order declared, whatever
// the initialiser list says, so windows must stay after the screen and schemes it is given.
struct Rig {
    explicit Rig(bool color, bool mouse = true)
        : term(color, mouse), schemes(ui::Schemes::chosen(color)), windows(screen, schemes, color) {
        // A recognisable screen under every drawing.
        for (int r = 0; r < platform::ROWS; ++r)
            for (int c = 0; c < platform::COLS; ++c)
                machine.screen.at(r, c) = {static_cast<std::uint8_t>('a' + (r + c) % 26), 0x21};
        // Set after the fill, so the tests start from a known current colour that differs from the
        // 0x21 of the pattern.
        ui::set_color(screen, schemes.NORMAL);
    }
    Cell at(int r, int c) const { return machine.screen.at(r, c); }

    platform::Headless term;
    platform::Machine machine{term, term};
    native::Screen screen{machine};
    ui::Schemes schemes;
    ui::FrameSets frames = ui::FrameSets::make();
    ui::Windows windows;
};

// Every cell outside the listed ones is as it was.
void expect_only_changed(const platform::TextBuffer& before, const platform::TextBuffer& after,
                         auto&& changed) {
    // Cells for which changed returns true are skipped here and need their own check in the test.
    // The ASSERT leaves at the first difference, so one fault does not print up to 2000 failures.
    for (int r = 0; r < platform::ROWS; ++r)
        for (int c = 0; c < platform::COLS; ++c)
            if (!changed(r, c)) {
                ASSERT_EQ(after.at(r, c), before.at(r, c)) << r << "," << c;
            }
}

TEST(Box, FrameAndColourShadow) {
    Rig rig(true);
    // Not the colour the rig starts with: the box must take the current colour, which gives 0x5F
    // here, and leave it set afterwards.
    ui::set_color(rig.screen, rig.schemes.SPECIAL4);
    const native::ColorSet caller = rig.screen.color;
    const platform::TextBuffer before = rig.machine.screen;
    EXPECT_EQ(rig.windows.BOX({6, 15, 16, 72}, rig.frames.DOUBLE), 0);

    // The frame string runs clockwise from the top left corner: corner, top, corner, right side,
    // corner, bottom, corner, left side. The rectangle is top, left, bottom, right, with its edges
    // included.
    const std::string d = rig.frames.DOUBLE;
    auto ch = [&](int i) { return static_cast<std::uint8_t>(d[static_cast<std::size_t>(i)]); };
    EXPECT_EQ(rig.at(6, 15), (Cell{ch(0), 0x5F}));
    EXPECT_EQ(rig.at(6, 40), (Cell{ch(1), 0x5F}));
    EXPECT_EQ(rig.at(6, 72), (Cell{ch(2), 0x5F}));
    EXPECT_EQ(rig.at(10, 72), (Cell{ch(3), 0x5F}));
    EXPECT_EQ(rig.at(16, 72), (Cell{ch(4), 0x5F}));
    EXPECT_EQ(rig.at(16, 40), (Cell{ch(5), 0x5F}));
    EXPECT_EQ(rig.at(16, 15), (Cell{ch(6), 0x5F}));
    EXPECT_EQ(rig.at(10, 15), (Cell{ch(7), 0x5F}));
    EXPECT_EQ(rig.at(10, 40), (Cell{' ', 0x5F}));

    // Row 17 from column 16 to 73 and column 73 from row 7 to 17 darken; characters stay.
    auto shadow = [](int r, int c) { return (r == 17 && c >= 16 && c <= 73) || (c == 73 && r >= 7 && r <= 17); };
    auto inside = [](int r, int c) { return r >= 6 && r <= 16 && c >= 15 && c <= 72; };
    for (int r = 0; r < platform::ROWS; ++r)
        for (int c = 0; c < platform::COLS; ++c)
            if (shadow(r, c)) {
                // In colour the shadow only changes the attribute to 8, so the text beneath stays
                // readable.
                ASSERT_EQ(rig.at(r, c), (Cell{before.at(r, c).ch, 8})) << r << "," << c;
            }
    expect_only_changed(before, rig.machine.screen, [&](int r, int c) { return inside(r, c) || shadow(r, c); });

    EXPECT_EQ(rig.screen.color, caller);
    // Level 0 means that each hiding of the mouse pointer during the drawing was matched by a
    // showing.
    EXPECT_EQ(rig.machine.mouse.hide_level, 0);
}

TEST(Box, TouchingTheRightEdgeHasOnlyARowShadow) {
    Rig rig(true);
    const platform::TextBuffer before = rig.machine.screen;
    // The right edge is the last column, so a shadow at column 80 has no place and only row 11,
    // from column 61, is darkened.
    rig.windows.BOX({5, 60, 10, 79}, rig.frames.DOUBLE);
    for (int c = 61; c <= 79; ++c) EXPECT_EQ(rig.at(11, c).attr, 8) << c;
    expect_only_changed(before, rig.machine.screen, [](int r, int c) {
        return (r >= 5 && r <= 10 && c >= 60) || (r == 11 && c >= 61);
    });
}

TEST(Box, MonochromeShadowIsLightShadeIncludingTheCorner) {
    // 72 leaves room for the column shadow and 79 does not; the row shadow then ends at the box's
    // own right edge.
    for (int right : {72, 79}) {
        SCOPED_TRACE(right);
        Rig rig(false);
        ui::set_color(rig.screen, rig.schemes.SPECIAL4);
        const platform::TextBuffer before = rig.machine.screen;
        rig.windows.BOX({6, 15, 16, right}, rig.frames.DOUBLE);
        EXPECT_EQ(rig.at(10, 40), (Cell{' ', 0x0F}));
        auto shadow = [&](int r, int c) {
            return (r == 17 && c >= 16 && c <= right) || (right < 79 && c == right + 1 && r >= 7 && r <= 17);
        };
        for (int r = 0; r < platform::ROWS; ++r)
            for (int c = 0; c < platform::COLS; ++c)
                if (shadow(r, c)) {
                    // Unlike in colour, the character itself is replaced, so the pattern beneath
                    // is lost until it is repainted or restored.
                    ASSERT_EQ(rig.at(r, c), (Cell{LIGHT, 0x07})) << r << "," << c;
                }
        expect_only_changed(before, rig.machine.screen, [&](int r, int c) {
            return (r >= 6 && r <= 16 && c >= 15 && c <= right) || shadow(r, c);
        });
        // The corner cell lies outside the box in both directions and exists only when there is a
        // column shadow.
        if (right == 72) {
            EXPECT_EQ(rig.at(17, 73).ch, LIGHT);
        }
    }
}

TEST(Paint, MainScreenAndTitleBar) {
    struct Case {
        const char* name;
        bool color;
        ui::TitleBar title;
        std::vector<std::pair<int, std::string>> texts;  // column, text on row 0
        std::uint8_t title_attr, indicator_attr;
    };
    const std::string name = "QBT-610 Personalization Program V 2.63";
    // The title fields are the WQZ mark, the first IF text, the help mark and whether there is a
    // mouse. The mouse alone shows nothing, as the first row has it without help; with help it
    // decides between "[Help]" at column 73 and "F1=Help" at column 72.
    const Case cases[] = {
        {"plain", true, {false, "", false, true}, {{23, name}}, 0x1F, 0x1E},
        {"WQZ, 48 MHz, help with a mouse", true, {true, "48 MHz", true, true},
         {{10, "WQZ Version"}, {23, name}, {63, "48 MHz"}, {73, "[Help]"}}, 0x1F, 0x1E},
        {"help without a mouse", true, {false, "", true, false}, {{23, name}, {72, "F1=Help"}}, 0x1F, 0x1E},
        {"monochrome", false, {true, "48 MHz", true, false},
         {{10, "WQZ Version"}, {23, name}, {63, "48 MHz"}, {72, "F1=Help"}}, 0x70, 0x0F},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(k.color);
        const native::ColorSet caller = rig.screen.color;
        EXPECT_EQ(rig.windows.PAINT(k.title), 0);
        // The expected row starts as 80 blanks with the texts laid over it, so a stray character
        // anywhere in the row fails as well.
        std::string want(80, ' ');
        for (const auto& [col, text] : k.texts) want.replace(static_cast<std::size_t>(col), text.size(), text);
        EXPECT_EQ(platform::row_text(rig.machine.screen, 0), want);
        EXPECT_EQ(rig.at(0, 0).attr, k.title_attr);
        EXPECT_EQ(rig.at(0, 23).attr, k.title_attr);
        // Checked in each case, as the indicator's cells have their own attribute even when its
        // text is empty.
        EXPECT_EQ(rig.at(0, 63).attr, k.indicator_attr);
        if (k.title.wqz) {
            EXPECT_EQ(rig.at(0, 10).attr, k.indicator_attr);
        }
        if (k.title.help) {
            EXPECT_EQ(rig.at(0, k.title.mouse ? 73 : 72).attr, k.title_attr);
        }
        for (int r = 1; r <= 23; ++r)
            for (int c = 0; c < 80; ++c) ASSERT_EQ(rig.at(r, c), (Cell{MEDIUM, 0x07})) << r << "," << c;
        // The bottom row is not part of the shaded background: it is blank, in the standard colour
        // the caller had set.
        for (int c = 0; c < 80; ++c) ASSERT_EQ(rig.at(24, c), (Cell{' ', caller.standard})) << c;
        EXPECT_EQ(rig.screen.color, caller);
        EXPECT_EQ(rig.machine.mouse.hide_level, 0);
    }
}

TEST(Paint, FirstIfIndicatorIsBlankedAgain) {
    Rig rig(true);
    rig.windows.PAINT({false, "48 MHz", false, false});
    // Put there by hand, so the second PAINT has something to clear whatever the first one drew.
    rig.machine.screen.at(0, 63).ch = '4';
    rig.windows.PAINT({false, "", false, false});
    EXPECT_EQ(platform::row_text(rig.machine.screen, 0, 63, 6), "      ");
    EXPECT_EQ(rig.at(0, 63).attr, 0x1E);
}

TEST(Paint, BackgroundUnderARemovedBox) {
    Rig rig(true);
    const native::ColorSet caller = rig.screen.color;
    const platform::TextBuffer before = rig.machine.screen;
    // right_exclusive leaves out its last column, so 20 to 60 repaints columns 20 to 59, and
    // column 60 has to keep its pattern.
    EXPECT_EQ(rig.windows.PAINT(ui::PaintArea::right_exclusive(7, 20, 11, 60)), 0);
    auto area = [](int r, int c) { return r >= 7 && r <= 11 && c >= 20 && c < 60; };
    for (int r = 7; r <= 11; ++r)
        for (int c = 20; c < 60; ++c) ASSERT_EQ(rig.at(r, c), (Cell{MEDIUM, 0x07}));
    expect_only_changed(before, rig.machine.screen, area);
    EXPECT_EQ(rig.screen.color, caller);
}

TEST(SaveArea, DialogPatternLeavesTheScreenAsItWas) {
    Rig rig(true);
    const platform::TextBuffer before = rig.machine.screen;
    // One row and one column larger than the box drawn next, because the shadow falls on row 9 and
    // column 16. Saving only the box itself would leave the shadow on the screen after the
    // restore.
    std::string saved = rig.windows.SAVE({2, 3, 9, 16});
    rig.windows.BOX({2, 3, 8, 15}, rig.frames.DOUBLE);
    EXPECT_EQ(rig.windows.RSTSCR({2, 3, 9, 16}, saved), 0);
    EXPECT_EQ(rig.machine.screen.cells, before.cells);
    EXPECT_EQ(rig.machine.mouse.hide_level, 0);

    // Written back only inside the rectangle named.
    rig.windows.BOX({2, 3, 8, 15}, rig.frames.DOUBLE);
    const platform::TextBuffer boxed = rig.machine.screen;
    // The saved rows are 14 cells wide, the named rectangle only 3. Cell (4, 5) comes out right
    // only if the rows are found by the saved width: stepping by 3 would take the ninth saved
    // cell, which belongs to (2, 11).
    rig.windows.RSTSCR({2, 3, 4, 5}, saved);
    expect_only_changed(boxed, rig.machine.screen, [](int r, int c) { return r <= 4 && c >= 3 && c <= 5; });
    EXPECT_EQ(rig.at(4, 5), before.at(4, 5));
}

TEST(Cursor, ShowThenHide) {
    Rig rig(true);
    // The machine's visible flag and cursor_on have to change together; CURSOR without an argument
    // hides.
    EXPECT_EQ(rig.windows.CURSOR(1), 0);
    EXPECT_TRUE(rig.machine.screen.cursor_visible);
    EXPECT_TRUE(rig.windows.cursor_on);
    EXPECT_EQ(rig.windows.CURSOR(), 0);
    EXPECT_FALSE(rig.machine.screen.cursor_visible);
    EXPECT_FALSE(rig.windows.cursor_on);
}

TEST(Redraw, HighlightsTheCellUnderAHeldLeftButton) {
    struct Case {
        const char* name;
        bool color;
        int buttons, row, col;
        int want;  // attribute at the pointer; -1: unchanged
    };
    // The edges belong to the area: (5, 20) is its bottom right corner and is highlighted, while
    // row 6 is just below it. The left button must be the only one held, so testing its bit alone
    // would fail the last row.
    const Case cases[] = {
        {"left held inside, colour", true, platform::BUTTON_LEFT, 3, 10, 62},
        {"left held inside, monochrome", false, platform::BUTTON_LEFT, 3, 10, 112},
        {"on the boundary", true, platform::BUTTON_LEFT, 5, 20, 62},
        {"outside", true, platform::BUTTON_LEFT, 6, 10, -1},
        {"no button", true, 0, 3, 10, -1},
        {"right button", true, platform::BUTTON_RIGHT, 3, 10, -1},
        {"left with another", true, platform::BUTTON_LEFT | platform::BUTTON_RIGHT, 3, 10, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig(k.color);
        // REDRAW reads the mouse state as it stands, so the test sets it directly and needs no
        // events.
        rig.machine.mouse.buttons = k.buttons;
        rig.machine.mouse.row = k.row;
        rig.machine.mouse.col = k.col;
        const platform::TextBuffer before = rig.machine.screen;
        EXPECT_EQ(rig.windows.REDRAW({2, 5, 5, 20}), 0);
        if (k.want >= 0) {
            // Only the attribute changes; the character under the pointer stays.
            EXPECT_EQ(rig.at(k.row, k.col), (Cell{before.at(k.row, k.col).ch, static_cast<std::uint8_t>(k.want)}));
        }
        // With want at -1 the condition is false for each cell, so the whole screen must be
        // untouched.
        expect_only_changed(before, rig.machine.screen,
                            [&](int r, int c) { return k.want >= 0 && r == k.row && c == k.col; });
    }
}

}  // namespace
