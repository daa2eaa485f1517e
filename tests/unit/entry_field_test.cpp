/*
 * Plays scripted keys into the console's entry field and checks the value left in the variable,
 * the key that ended the entry and, in places, the screen. The table tests hand their rows to run;
 * the later tests call get or say_get themselves, because they need a check function, a bound
 * procedure or one console over several entries. Keys are queued on the terminal before the entry
 * starts, and the variable is changed in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"
#include "ui/keys.h"

namespace {

using console_test::ENHANCED;
using console_test::Rig;
using console_test::UNSELECTED;
using ui::Value;
namespace key = ui::key;

// Start and result hold text or a number, as the picture asks. Rows ended by Enter leave last out;
// the others name their ending key.
struct Case {
    const char* what;
    const char* picture;
    Value start;
    std::vector<int> keys;
    Value result;
    int last = key::ENTER;
};

// A new Rig for each row keeps console state apart: the Ins row leaves insert mode on, which would
// change the rows after it on a shared console.
void run(const Case& c) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.term.keys(c.keys);
    Value v = c.start;
    EXPECT_EQ(rig.console.get(10, 20, v, "V", c.picture), c.last);
    EXPECT_EQ(v, c.result) << "got '" << v.text() << "' / " << v.number();
    EXPECT_EQ(rig.console.last_key(), c.last);
    EXPECT_TRUE(rig.term.script_done());
}

TEST(EntryField, Pictures) {
    // The first character typed starts a number anew, but after an editing key it overwrites: 120
    // with Right and 5 gives 150. A point closes the whole part at the cursor: in 146.5200, two
    // Rights and a point leave 14 and keep the decimals, then 9 replaces the 5, giving 14.92.
    const Case cases[] = {
        {"Y takes only y and n, in capitals", "Y", "N", {'a', '1', ' ', 'y', key::ENTER}, "Y"},
        {"Y takes n", "Y", "Y", {'n', key::ENTER}, "N"},
        {"@! capitals", "@!", "    ", {'a', 'b', '1', key::ENTER}, "AB1 "},
        {"@! overwrites from the start", "@!", "OLDNAME ", {'n', key::ENTER}, "NLDNAME "},
        {"@!K blanks on a first character", "@!K", "OLDNAME ", {'n', 'e', 'w', key::ENTER}, "NEW     "},
        {"@!K keeps the text after a first editing key", "@!K", "OLDNAME ", {key::RIGHT, 'x', key::ENTER}, "OXDNAME "},
        {"@!K a tone typed anew", "@!K", "  0.0", {'6', '7', key::ENTER}, "67   "},
        {"empty picture takes characters as typed", "", "abc", {'x', 'Y', key::ENTER}, "xYc"},
        {"a full field keeps the cursor on its last position", "", "abc", {key::END, 'z', 'q', key::ENTER}, "abq"},
        {"one blank", "", " ", {'q', 'r', key::ENTER}, "r"},
        {"999 typed anew", "999", 120, {'4', '5', key::ENTER}, 45},
        {"999 with a sign", "999", 120, {'-', '5', key::ENTER}, -5},
        {"999 refuses letters and the point", "999", 120, {'a', '.', '7', key::ENTER}, 7},
        {"999 overwrites after an editing key", "999", 120, {key::RIGHT, '5', key::ENTER}, 150},
        {"999 untouched", "999", 30, {key::ENTER}, 30},
        {"999.9999 the point moves to the decimals", "999.9999", 146.52,
         {'1', '5', '5', '.', '0', '0', '3', '7', key::ENTER}, 155.0037},
        {"999.9999 whole part right-aligned", "999.9999", 146.52, {'4', '5', '.', '5', key::ENTER}, 45.5},
        {"999.9999 point first", "999.9999", 146.52, {'.', '2', '5', key::ENTER}, 0.25},
        {"999.9999 point after moving", "999.9999", 146.52, {key::RIGHT, key::RIGHT, '.', '9', key::ENTER}, 14.92},
        {"999.9999 cursor steps over the point", "999.9999", 146.52,
         {key::RIGHT, key::RIGHT, key::RIGHT, '7', key::ENTER}, 146.72},
        {"999.9999 the last decimal stays filled", "999.9999", 146.52,
         {key::END, '1', '2', key::ENTER}, 146.5202},
    };
    for (const Case& c : cases) run(c);
}

TEST(EntryField, EditingKeys) {
    // The edits keep the ten places: deletions fill up with blanks on the right. Ctrl-T takes the
    // blank after the word too. End stands on the H, so the first Ctrl-Left reaches the G and the
    // second the D.
    const Value text = "ABC DEF GH";
    const Case cases[] = {
        {"Del", "", text, {key::DEL, key::ENTER}, "BC DEF GH "},
        {"Backspace", "", text, {key::RIGHT, key::RIGHT, key::BACKSPACE, key::ENTER}, "AC DEF GH "},
        {"Backspace at the start", "", text, {key::BACKSPACE, key::ENTER}, text},
        {"Left at the start stays", "", text, {key::LEFT, 'x', key::ENTER}, "xBC DEF GH"},
        {"Ctrl-T", "", text, {key::CTRL_T, key::ENTER}, "DEF GH    "},
        {"Ctrl-T after Ctrl-Right", "", text, {key::CTRL_RIGHT, key::CTRL_T, key::ENTER}, "ABC GH    "},
        {"Ctrl-Right twice", "", text, {key::CTRL_RIGHT, key::CTRL_RIGHT, 'x', key::ENTER}, "ABC DEF xH"},
        {"Ctrl-Right past the last word stays", "", text,
         {key::CTRL_RIGHT, key::CTRL_RIGHT, key::CTRL_RIGHT, 'x', key::ENTER}, "ABC DEF xH"},
        {"Ctrl-Left from the end", "", text, {key::END, key::CTRL_LEFT, key::CTRL_LEFT, 'x', key::ENTER}, "ABC xEF GH"},
        {"Home", "", text, {key::END, key::HOME, 'x', key::ENTER}, "xBC DEF GH"},
        {"Ctrl-Y", "", text, {key::RIGHT, key::CTRL_Y, key::ENTER}, "A         "},
        {"Ctrl-U undoes and starts again", "", text, {'x', 'y', key::CTRL_U, 'z', key::ENTER}, "zBC DEF GH"},
        {"Ctrl-U arms the first-key rule again", "@!K", "NAME    ", {'x', key::CTRL_U, 'y', key::ENTER}, "Y       "},
        {"Ins inserts", "", "ABCD", {key::INS, 'x', key::ENTER}, "xABC"},
        {"Del in the whole part of a number", "999.9999", 146.52, {key::DEL, key::ENTER}, 46.52},
        {"Ctrl-Y in a number", "999.9999", 146.52, {key::RIGHT, key::CTRL_Y, key::ENTER}, 1},
    };
    for (const Case& c : cases) run(c);
}

TEST(EntryField, EndingAndRestartingKeys) {
    // Up, Down and Ctrl-Home store the text and start the field again, and the stored text becomes
    // what Esc returns to: x and Up store XBCD, y shows YBCD, and Esc gives XBCD, not ABCD. PgUp,
    // PgDn and Ctrl-W keep the text and end the entry.
    const Case cases[] = {
        {"PgUp ends", "@!", "AB", {'x', key::PGUP}, "XB", key::PGUP},
        {"PgDn ends", "@!", "AB", {'x', key::PGDN}, "XB", key::PGDN},
        {"Ctrl-W ends", "@!", "AB", {'x', key::CTRL_W}, "XB", key::CTRL_W},
        {"Esc after typing over", "@!", "KEEP", {'a', 'b', 'c', 'd', key::ESC}, "KEEP", key::ESC},
        {"Esc in a number", "999.9999", 146.52, {'1', '5', '0', key::ESC}, 146.52, key::ESC},
        {"Up starts the same field again", "@!", "ABCD", {'x', key::UP, 'y', key::ENTER}, "YBCD"},
        {"Down starts the same field again", "@!", "ABCD", {key::END, 'x', key::DOWN, 'y', key::ENTER}, "YBCX"},
        {"Ctrl-Home starts it again", "@!", "ABCD", {'x', key::CTRL_HOME, key::ESC}, "XBCD", key::ESC},
        {"Esc goes back to the last start", "@!", "ABCD", {'x', key::UP, 'y', key::ESC}, "XBCD", key::ESC},
        {"a restart arms the first-key rule", "@!K", "ABCD", {'x', key::DOWN, 'y', key::ENTER}, "Y   "},
        {"a restart shows the number anew", "999.9999", 146.52, {'4', '5', key::UP, '.', '5', key::ENTER}, 0.5},
    };
    for (const Case& c : cases) run(c);
}

TEST(EntryField, ValidationKeepsTheFieldOpen) {
    Rig rig;
    std::vector<double> checked;
    auto in_range = [&](const Value& v) {
        checked.push_back(v.number());
        return v.number() >= 30 && v.number() <= 120;
    };
    // Enter and Up both put 20 to the check and are both refused, hence two entries of 20 before
    // the 45 that ends the field.
    rig.term.keys({'2', '0', key::ENTER, key::UP, key::HOME, '4', '5', key::ENTER});
    Value tot = 120;
    EXPECT_EQ(rig.console.get(20, 55, tot, "TOT", "999", in_range), key::ENTER);
    EXPECT_EQ(tot, Value(45));
    EXPECT_EQ(checked, (std::vector<double>{20, 20, 45}));

    // The refused 9 does not become a new start, although Enter and Down both tried to leave with
    // it: Esc brings back 45.
    rig.term.keys({'9', key::ENTER, key::DOWN, key::ESC});
    EXPECT_EQ(rig.console.get(20, 55, tot, "TOT", "999", in_range), key::ESC);
    EXPECT_EQ(tot, Value(45)) << "Esc ends without the check";
    EXPECT_EQ(rig.text(20, 55, 3), " 45");
}

TEST(EntryField, PlacedAfterATextAndDrawnInItsColours) {
    Rig rig;
    std::vector<std::string> during;
    // A bound procedure runs while the field is open, so it can look at the cursor and colours in
    // mid-entry.
    rig.console.bind(key::F1, [&] {
        during.push_back(std::string(rig.console.wait_variable()) + " " + std::to_string(rig.console.cursor_row()) +
                         "," + std::to_string(rig.console.cursor_col()));
        EXPECT_EQ(rig.attr(12, 55), ENHANCED);
    });
    rig.term.keys({key::F1, 'n', key::F1, key::ENTER});
    Value yn = "Y";
    // The text fills 30 columns from column 24 and one blank follows, so the field stands at
    // column 55.
    EXPECT_EQ(rig.console.say_get(12, 24, "Quit program and exit to DOS: ", yn, "YN", "Y"), key::ENTER);
    EXPECT_EQ(yn, Value("N"));
    EXPECT_EQ(rig.text(12, 24, 32), "Quit program and exit to DOS:  N");
    EXPECT_EQ(rig.attr(12, 55), UNSELECTED) << "shown unselected once the entry is over";
    EXPECT_EQ(during, (std::vector<std::string>{"YN 12,55", "YN 12,55"})) << "a one-place field keeps its cursor";

    Value freq = 146.52;
    rig.term.keys({'4', '5', '.', '5', key::F1, key::ENTER});
    during.clear();
    // Binding F1 again replaces the first procedure, as the single entry in the list shows. The
    // cursor is past three whole places, the point and one decimal, which makes 5. Zeros fill the
    // other decimals once Enter ends the field.
    rig.console.bind(key::F1, [&] {
        during.push_back(rig.text(11, 29, 8));
        EXPECT_EQ(rig.attr(11, 29), ENHANCED);
        EXPECT_EQ(rig.console.cursor_col(), 29 + 5);
    });
    rig.console.get(11, 29, freq, "TX_FREQ", "999.9999");
    EXPECT_EQ(during, std::vector<std::string>{" 45.5   "});
    EXPECT_EQ(rig.text(11, 29, 8), " 45.5000");

    Value big = 1000;
    // Esc ends the entry untouched, so the stars come from drawing the value: 1000 needs four
    // places and the picture has three.
    rig.term.key(key::ESC);
    rig.console.get(20, 55, big, "TOT", "999");
    EXPECT_EQ(rig.text(20, 55, 3), "***") << "a number too wide for its picture";
}

TEST(EntryField, InsertModeHoldsForLaterFields) {
    // One Rig serves the three entries because insert mode belongs to the console, not to a field.
    // The second entry has no Ins key and still pushes the Z out.
    Rig rig;
    Value a = "ABCD", b = "WXYZ", c = "1234";
    rig.term.keys({key::INS, 'p', key::ENTER});
    rig.console.get(5, 5, a, "A", "@!");
    rig.term.keys({'q', key::ENTER});
    rig.console.get(6, 5, b, "B", "@!");
    rig.term.keys({key::INS, 'r', key::ENTER});
    rig.console.get(7, 5, c, "C");
    EXPECT_EQ(a, Value("PABC"));
    EXPECT_EQ(b, Value("QWXY")) << "still inserting";
    EXPECT_EQ(c, Value("r234")) << "Ins switched back to overwrite";
}

TEST(EntryField, BoundProcedureRunsAndTheFieldGoesOn) {
    Rig rig;
    Value file = "QUORVEX ";
    int runs = 0;
    rig.console.bind(key::F1, [&] { ++runs; });
    // The file picker's way: a bound procedure that puts a name in the variable.
    rig.console.bind(key::F2, [&] { file = "PICKED  "; });
    // F1 leaves the variable alone, so b lands after the A; had the first-key rule been armed
    // again, b would have blanked it.
    rig.term.keys({'a', key::F1, 'b', key::ENTER});
    rig.console.get(9, 37, file, "FILE", "@!K");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(file, Value("AB      "));

    // F2 writes to the very variable being edited, so the x typed before is lost. Right then keeps
    // the picked text, and y replaces its second letter.
    rig.term.keys({'x', key::F2, key::RIGHT, 'y', key::ENTER});
    rig.console.get(9, 37, file, "FILE", "@!K");
    EXPECT_EQ(file, Value("PYCKED  ")) << "the field shows the picked name and stays open";

    rig.term.keys({'x', key::F2, 'z', key::ENTER});
    rig.console.get(9, 37, file, "FILE", "@!K");
    EXPECT_EQ(file, Value("Z       ")) << "a character typed first over a picked name replaces it";

    rig.term.keys({'x', key::F2, key::ESC});
    // Set before get, which takes its start value from here; F2 later changes the variable but not
    // the value kept for Esc.
    file = "ORIGINAL";
    rig.console.get(9, 37, file, "FILE", "@!K");
    EXPECT_EQ(file, Value("ORIGINAL")) << "Esc goes back to the value the field started with";
}

}  // namespace
