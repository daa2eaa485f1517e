/*
 * Drives the common data editor with scripted keys and clicks, then checks the screen cells, the
 * image in session.MAP and the SAVED flag. A script that ends in Esc goes through run(), which
 * returns once the editor has written its settings back. A script without that last Esc goes
 * through run_to_wait(), where an exception abandons the editor at its next wait, so the screen
 * can be read while the image stays as it was. Image bytes are numbered from 1. The last test
 * looks up help topics without opening the editor.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/rules_common.h"
#include "fixture.h"
#include "screens/common_editor.h"
#include "screens/data.h"
#include "screens/title_bar.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using apptest::App;

struct Text {
    int row;
    int col;
    std::string text;
};

class CommonData : public App {
protected:
    CommonData() { term.idle_limit_ms = 2000; }

    void options(int dual, int wqz) {
        session.settings.PC_DUAL = dual;
        session.settings.PC_WQZ = wqz;
    }
    void run() {
        screens::DATA(ui, session, 2);
    }
    // Runs until the editor waits for a key the script no longer has; the
    // screen is then what the user sees at that wait.
    void run_to_wait() {
        ui.windows.PAINT(screens::title_bar(ui, session));  // over whatever an earlier abandoned run left
        EXPECT_THROW(screens::DATA(ui, session, 2), platform::ScriptExhausted);
    }
    void expect_texts(const std::vector<Text>& texts) {
        for (const Text& t : texts)
            EXPECT_EQ(row(t.row, t.col, static_cast<int>(t.text.size())), t.text) << "row " << t.row;
    }
    // Bytes 121 to 128 of the image, counted from 1, so the offset from begin() is 120.
    std::string name() const { return {session.MAP.bytes.begin() + 120, session.MAP.bytes.end()}; }
};

// The trailing blanks count: each text is compared over its own length, and a short word such as
// "Low " has to cover the place of a longer one such as "High".
const std::vector<Text> DEFAULT_LINES = {
    {9, 26, "File Name: QUORVEX "},
    {10, 26, "COR Polarity (Mobile): High"},
    {11, 26, "Mobile Radio: Conventional"},
    {12, 26, "On-Air Polarity: Low "},
    {13, 26, "Tx Audio (QBT-610->Mobile): De-emp"},
    {14, 26, "Rx Audio (Mobile->QBT-610): Flat   "},
    {15, 26, "System Tone Freq: 682.5"},
    {16, 26, "Local Mic Repeat: No "},
    {17, 26, "Enable Courtesy Blip: No "},
    {18, 26, "Priority Sampling: Yes"},
    {19, 35, "Interval: 0.75 Sec"},
};

TEST_F(CommonData, TheDefaultImageShowsItsSettingsInEveryEdition) {
    struct Case {
        int dual, wqz;
        std::string row20, row21;
    };
    const std::string blank(32, ' ');
    const Case cases[] = {
        {0, 0, blank, blank},
        {0, 1, "Base to Port Time Out Timer: 120", blank},
        {1, 0, "Dual Tone Decode: Disable       ", blank},
        // Both options: the time-out line goes below, inside the window.
        {1, 1, "Dual Tone Decode: Disable       ", "Base to Port Time Out Timer: 120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dual " << c.dual << " wqz " << c.wqz);
        options(c.dual, c.wqz);
        run_to_wait();
        EXPECT_EQ(row(7, 36, 13), " Common Data ");
        EXPECT_EQ(row(8, 23, 39), std::string(39, ' '));  // no firmware line
        for (const Text& t : DEFAULT_LINES)
            EXPECT_EQ(row(t.row, t.col, static_cast<int>(t.text.size())), t.text) << "row " << t.row;
        EXPECT_EQ(row(20, 26, 32), c.row20);
        EXPECT_EQ(row(21, 26, 32), c.row21);
        for (int r = 8; r <= 21; ++r) EXPECT_EQ(row(r, 62, 1), platform::cp437("║")) << "row " << r;
        EXPECT_EQ(row(24, 0, 56), std::string(22, ' ') + platform::cp437("File name stored in QBT-610 E²PROM"));
        EXPECT_EQ(attr(9, 26), 62);  // the bar on the first line
        EXPECT_EQ(ui.HELPIDX, "~FILE NAME");
    }
}

// Esc with no line chosen must give back values that the screen shows differently: 18 units of
// 2.56 s are 46.08 s, shown as 46, and byte 16 must still be 18 afterwards. SAVED keeps whichever
// value it had.
TEST_F(CommonData, LeavingAtOnceWritesTheSameSettingsBack) {
    // An interval off the grid, a short name and bits the editor does not own.
    session.MAP(5) = 29;
    // Zero bytes, not blanks, after the three letters left of the name; padding them with blanks
    // on the way out would change the image.
    for (int i = 124; i <= 128; ++i) session.MAP(i) = 0;
    session.MAP(6) |= 12 | 64 | 128;
    session.MAP(7) = 33;
    session.MAP(16) = 18;
    const core::Image before = session.MAP;
    for (const bool saved : {true, false}) {
        options(1, 1);
        session.SAVED = saved;
        term.key(key::ESC);
        run();
        EXPECT_EQ(session.MAP, before);
        EXPECT_EQ(session.SAVED, saved);
    }
    std::string backdrop;
    for (int i = 0; i < 42; ++i) backdrop += platform::cp437("▒");
    for (int r = 7; r <= 23; ++r) EXPECT_EQ(row(r, 22, 42), backdrop) << "row " << r;
    EXPECT_EQ(row(24), std::string(80, ' '));
}

TEST_F(CommonData, TheFirmwareLineShowsEachNibble) {
    // The high nibble stands before the point and the low nibble after it; a nibble above 9 shows
    // as an asterisk. 42 is 0x2A, hence 2.*, and a byte of 0 hides the whole line.
    const std::pair<int, std::string> cases[] = {
        {33, "Firmware Version: 2.1"}, {42, "Firmware Version: 2.*"}, {48, "Firmware Version: 3.0"},
        {255, "Firmware Version: *.*"}, {9, "Firmware Version: 0.9"}, {0, std::string(21, ' ')},
    };
    for (const auto& [byte, text] : cases) {
        session.MAP(7) = static_cast<std::uint8_t>(byte);
        run_to_wait();
        EXPECT_EQ(row(8, 32, 21), text) << byte;
    }
}

TEST_F(CommonData, EachLineChangesItsOwnSettingAndMarksTheDataUnsaved) {
    struct Case {
        std::vector<int> keys;
        int byte;
        int bits;  // flipped in that byte
    };
    const Case cases[] = {
        {{'C'}, 1, 1},        {{'M'}, 1, 2},        {{'O'}, 1, 4},   {{'T'}, 1, 8},
        {{'R'}, 1, 16},       {{'L'}, 1, 128},      {{'P'}, 1, 64},  {{'E'}, 6, 128},
        {{'C', 'C'}, 1, 0},   {{'S'}, 6, 32},       // 682.5 to 832.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte << " bits " << c.bits);
        session.MAP = core::DEFAULT_IMAGE(session.run);
        core::Image expected = session.MAP;
        // Flipping works from either starting value of the bit, and 0 flips nothing: C pressed
        // twice restores the byte, yet the data still counts as unsaved.
        expected(c.byte) ^= static_cast<std::uint8_t>(c.bits);
        session.SAVED = true;
        term.keys(c.keys);
        term.key(key::ESC);
        run();
        EXPECT_EQ(session.MAP, expected);
        EXPECT_FALSE(session.SAVED);
    }
}

TEST_F(CommonData, EachFlagShowsItsTwoWordsInPlaceOnItsLine) {
    options(1, 0);  // with the Dual Tone Decode line
    for (const core::CommonSetting& s : core::COMMON_SETTINGS) {
        if (!std::holds_alternative<core::Flag>(s.value)) continue;
        SCOPED_TRACE(s.json_key);
        std::vector<std::string> lines[2];
        for (const bool on : {false, true}) {
            session.MAP = core::DEFAULT_IMAGE(session.run);
            if (on) session.MAP(s.bits.byte) |= s.bits.mask;
            else session.MAP(s.bits.byte) &= static_cast<std::uint8_t>(~s.bits.mask);
            run_to_wait();
            for (int r = 9; r <= 21; ++r) lines[on].push_back(row(r, 26, 36));
        }
        // The first line that changes is the flag's: one word where the other stood.
        const auto differs = std::mismatch(lines[0].begin(), lines[0].end(), lines[1].begin());
        // Stops here if no row changed, since both iterators are dereferenced below. Switching
        // priority sampling also changes the interval's row 19 under it, which is why the first
        // difference is the one taken.
        ASSERT_NE(differs.first, lines[0].end());
        const auto at = differs.second->find(s.editor.on);
        EXPECT_NE(at, std::string::npos) << *differs.second;
        EXPECT_EQ(differs.first->find(s.editor.off), at) << *differs.first;
    }
}

// Three tones share two bits, bit 5 of byte 1 and bit 5 of byte 6: 682.5 sets the one in byte 6,
// 832.5 neither, 847.5 the one in byte 1. Each pass of the loop starts from 682.5 again, because
// an abandoned run writes nothing back.
TEST_F(CommonData, TheSystemToneSteps) {
    const char* shown[] = {"682.5", "832.5", "847.5", "682.5"};
    for (int n = 0; n < 4; ++n) {
        term.keys(std::vector<int>(static_cast<std::size_t>(n), 'S'));
        run_to_wait();
        EXPECT_EQ(row(15, 44, 5), shown[n]) << n;
    }
    term.keys({'S', 'S', key::ESC});  // 847.5: byte 1 bit 5 alone
    run();
    EXPECT_EQ(session.MAP(1) & 32, 32);
    EXPECT_EQ(session.MAP(6) & 32, 0);
}

TEST_F(CommonData, TheIntervalStepsByAQuarterAndWrapsAfterTwoFifty) {
    const char* shown[] = {"0.75", "1.00", "1.25", "1.50", "1.75", "2.00", "2.25", "2.50", "0.25", "0.50", "0.75"};
    for (int n = 0; n <= 10; ++n) {
        term.keys(std::vector<int>(static_cast<std::size_t>(n), 'I'));
        run_to_wait();
        EXPECT_EQ(row(19, 35, 18), std::string("Interval: ") + shown[n] + " Sec") << n;
    }
    // A loaded interval off the grid joins it at the next step up.
    const std::pair<int, int> steps[] = {{29, 50}, {240, 250}, {250, 25}, {251, 25}, {255, 25}, {0, 25}};
    // Byte 5 holds hundredths of a second. A step goes to the next multiple of 25 above the stored
    // value, not to the value plus 25: 29 gives 50 and 240 gives 250. From 250 up it starts again
    // at 25.
    for (const auto& [from, to] : steps) {
        session.MAP(5) = static_cast<std::uint8_t>(from);
        term.keys({'I', key::ESC});
        run();
        EXPECT_EQ(session.MAP(5), to) << from;
    }
}

TEST_F(CommonData, PrioritySamplingOffHidesTheIntervalAndKeepsIt) {
    session.MAP(5) = 29;
    term.key('P');
    run_to_wait();
    EXPECT_EQ(row(18, 26, 22), "Priority Sampling: No ");
    EXPECT_EQ(row(19, 26, 34), std::string(34, ' '));
    term.keys({'P', 'I', key::ESC});  // hidden, the line cannot be chosen
    run();
    EXPECT_TRUE(term.script_done());
    EXPECT_EQ(session.MAP(5), 29);
    EXPECT_EQ(session.MAP(1) & 64, 0);
}

TEST_F(CommonData, TheTimeOutLineOpensItsEntryWhateverIsAboveIt) {
    options(0, 1);
    // Priority sampling off: the time-out line is the menu's eleventh item,
    // not the twelfth, and must still open the time-out entry.
    term.keys({'P', key::END, key::ENTER});
    term.text("45");
    term.keys({key::ENTER, key::ESC});
    run();
    // 45 / 2.56 is 17.6, rounded to 18 units; shown again that is 46.08, cut to 46.
    EXPECT_EQ(session.MAP(16), 18);
    EXPECT_EQ(session.MAP(6) & 64, 0);  // Dual Tone Decode untouched
    run_to_wait();
    EXPECT_EQ(row(20, 26, 32), "Base to Port Time Out Timer:  46");
}

TEST_F(CommonData, TheTimeOutIsAcceptedFromThirtyToOneHundredTwenty) {
    options(0, 1);
    const std::pair<const char*, bool> cases[] = {{"29", false}, {"30", true}, {"120", true}, {"121", false}};
    for (const auto& [typed, accepted] : cases) {
        SCOPED_TRACE(typed);
        term.key('B');
        term.text(typed);
        term.key(key::ENTER);
        run_to_wait();
        // Refused, the field stays open with the text cursor in it.
        EXPECT_EQ(pc.screen.cursor_visible, !accepted);
        EXPECT_EQ(pc.screen.cursor_row, 20);
    }
}

TEST_F(CommonData, WithBothOptionsBothLinesCanBeReached) {
    options(1, 1);
    term.key('D');
    term.click(21, 40);  // the time-out line's own zone gives B
    term.text("90");
    term.keys({key::ENTER, key::ESC});
    run();
    EXPECT_EQ(session.MAP(6) & 64, 64);
    EXPECT_EQ(session.MAP(16), 35);  // 90 s in 2.56 s units
    term.click(20, 30);
    run_to_wait();
    EXPECT_EQ(row(20, 26, 25), "Dual Tone Decode: Disable");
    // 35 units are 89.6 s, and the fraction is dropped.
    EXPECT_EQ(row(21, 26, 32), "Base to Port Time Out Timer:  89");  // as stored
}

TEST_F(CommonData, TheNameMustPassTheFileNameCheck) {
    struct Case {
        const char* stored;
        std::vector<int> typed;
        bool accepted;
        const char* name;  // bytes 121 to 128 afterwards, when accepted
    };
    // Typed letters come out as capitals, and the first character typed blanks the old name, so a
    // single blank leaves eight blanks, which pass. With nothing typed, Enter still checks the
    // stored name.
    const Case cases[] = {
        {"abc     ", {}, false, ""},  // as loaded, in small letters
        {"QUORVEX ", {'A', '.', 'B'}, false, ""},
        {"QUORVEX ", {'q', '-', '1', '_', 'z'}, true, "Q-1_Z   "},
        {"QUORVEX ", {' '}, true, "        "},
        {"QUORVEX ", {}, true, "QUORVEX "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(c.typed.begin(), c.typed.end()));
        // Played twice for an accepted name: once abandoned, to look at the cursor, and once with
        // Esc, to look at the bytes. The stored name is set again each time.
        auto script = [&] {
            for (int i = 0; i < 8; ++i) session.MAP(121 + i) = static_cast<std::uint8_t>(c.stored[i]);
            term.key('F');
            term.keys(c.typed);
            term.key(key::ENTER);
        };
        script();
        run_to_wait();
        EXPECT_EQ(pc.screen.cursor_visible, !c.accepted);
        EXPECT_EQ(pc.screen.cursor_row, 9);
        // A refused name leaves the field open, where one Esc would close only the field and the
        // editor would still wait for keys.
        if (!c.accepted) continue;
        script();
        term.key(key::ESC);
        run();
        EXPECT_EQ(name(), c.name);
    }
}

TEST_F(CommonData, AnAbandonedNameEntryStillMarksTheDataUnsaved) {
    const core::Image before = session.MAP;
    // The first Esc leaves the field and the second the editor. Choosing the line is enough to
    // mark the data, even though the name comes back unchanged.
    term.keys({'F', 'X', key::ESC, key::ESC});
    run();
    EXPECT_EQ(session.MAP, before);
    EXPECT_FALSE(session.SAVED);
}

TEST_F(CommonData, AClickChoosesTheLineAndTheBarStaysOnIt) {
    term.click(13, 30);
    run_to_wait();
    EXPECT_EQ(row(13, 26, 34), "Tx Audio (QBT-610->Mobile): Flat  ");
    EXPECT_EQ(attr(13, 26), 62);
    EXPECT_NE(attr(9, 26), 62);
    EXPECT_EQ(row(24, 5, 68), "Determines if QBT-610 Rx audio is de-emp before sending to mobile Tx");
}

TEST_F(CommonData, AKeyBoundDuringTheMenuSeesItsVariableAndTheBarsRow) {
    std::string variable;
    // A row no line can have, so the check below fails if F1 never reaches the bound function.
    int cursor_row = -1;
    ui.console.bind(key::F1, [&] {
        variable = ui.console.wait_variable();
        cursor_row = ui.console.cursor_row();
    });
    term.keys({key::DOWN, key::DOWN, key::DOWN, key::F1, key::ESC});
    run();
    EXPECT_EQ(variable, "COMCHOICE");
    // The first line is on row 9, and three presses of Down give 12.
    EXPECT_EQ(cursor_row, 12);
}

// Row 20 gives the dual tone topic whichever line stands there, even none. Row 21 gives it with
// both options on, and nothing with the time-out line alone. PC_DUAL also changes the topic of row
// 18.
TEST(CommonHelpTopic, FollowsTheLineOnTheRow) {
    struct Case {
        int dual, wqz, row;
        std::string_view topic;
    };
    const Case cases[] = {
        {0, 0, 9, "~FILE NAME"},    {0, 0, 12, "~ON-AIR POL"},     {0, 0, 18, "~PRIORITY SAMPLE"},
        {1, 0, 18, "~DUAL SAMPLE"}, {0, 0, 19, "~INTERVAL"},       {1, 0, 20, "~DUAL TONE"},
        {0, 1, 20, "~DUAL TONE"},   {1, 1, 21, "~DUAL TONE"},      {0, 0, 20, "~DUAL TONE"},
        {0, 1, 21, ""},             {0, 0, 8, ""},
    };
    for (const Case& c : cases) {
        core::Settings s;
        s.PC_DUAL = c.dual;
        s.PC_WQZ = c.wqz;
        EXPECT_EQ(screens::common_help_topic(s, c.row), c.topic) << c.dual << c.wqz << " row " << c.row;
    }
}

}  // namespace
