// What the two data editors share and where they differ: what Esc gives back
// after a restart, and which keys make the data unsaved.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "screens/data.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using core::record_byte;

constexpr int CHANNELS = 1;
constexpr int COMMON = 2;

class DataEditors : public apptest::App {
protected:
    DataEditors() { term.idle_limit_ms = 2000; }

    // Opens the editor on the default image, runs the keys and leaves it with Esc.
    void run(int editor, bool wqz, const std::vector<int>& keys,
             const std::function<void(core::Image&)>& setup = nullptr) {
        session.MAP = core::DEFAULT_IMAGE(session.run);
        if (setup) setup(session.MAP);
        session.settings.PC_WQZ = wqz;
        session.SAVED = true;
        term.tones.clear();
        term.keys(keys);
        term.key(key::ESC);
        EXPECT_NO_THROW(screens::DATA(ui, session, editor)) << "the editor waits for more keys";
    }
};

// Keys with a typed text among them.
std::vector<int> keys(std::vector<int> before, std::string_view typed, const std::vector<int>& after) {
    before.insert(before.end(), typed.begin(), typed.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

TEST_F(DataEditors, EscAfterARestartLeavesTheChannelFieldAsItOpened) {
    // Up, Down and Ctrl-Home restart a field on what has been typed so far;
    // Esc after them must still give back the value the field opened with.
    struct Case {
        const char* field;
        int editor;
        bool wqz;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"transmit frequency", CHANNELS, false, keys({key::ENTER}, "470.0000", {key::UP, key::ESC})},
        {"receive frequency", CHANNELS, false,
         keys({key::DOWN, key::ENTER}, "470.0000", {key::DOWN, '5', key::CTRL_HOME, key::ESC})},
        {"transmit tone", CHANNELS, false, keys({key::RIGHT, key::ENTER}, "100.0", {key::UP, key::ESC})},
        {"receive tone", CHANNELS, false, keys({key::RIGHT, key::DOWN, key::ENTER}, "100.0", {key::DOWN, key::ESC})},
        {"WQZ encode tone", CHANNELS, true,
         keys({key::RIGHT, key::UP, key::ENTER}, "100.0", {key::UP, key::DOWN, key::ESC})},
        // The old tone matches the table: no beep, no tone list.
        {"a tone that matches nothing", CHANNELS, false, keys({key::RIGHT, key::ENTER}, "67", {key::UP, key::ESC})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        run(c.editor, c.wqz, c.keys);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(session.MAP, core::DEFAULT_IMAGE(session.run));
        EXPECT_TRUE(session.SAVED);
        EXPECT_TRUE(term.tones.empty());
    }
}

TEST_F(DataEditors, EscAfterARestartGivesTheCommonFieldItsLastStart) {
    // The common data fields follow the entry field itself: what Up, Down or
    // Ctrl-Home accepted stays, only what was typed after is lost.
    struct Case {
        const char* field;
        std::vector<int> keys;
        std::string name;
        int time_out;  // as the editor shows it again: 45 is kept as 46
    };
    const Case cases[] = {
        {"file name after Down", keys({'F'}, "abc", keys({key::DOWN}, "xyz", {key::ESC})), "ABC     ", 120},
        // A restarted field is blanked again by the first character typed.
        {"file name after Up and Down", keys({'F'}, "AB", {key::UP, 'C', key::DOWN, 'X', key::ESC}), "C       ", 120},
        {"file name at once", keys({'F'}, "abc", {key::ESC}), "QUORVEX ", 120},
        {"time-out after Ctrl-Home", keys({'B'}, "45", keys({key::CTRL_HOME}, "99", {key::ESC})), "QUORVEX ", 46},
        {"time-out after Up", keys({'B'}, "45", keys({key::UP}, "12", {key::ESC})), "QUORVEX ", 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        run(COMMON, true, c.keys);
        EXPECT_TRUE(term.script_done());
        const core::Common common = core::DECODE_COMMON(session.MAP);
        EXPECT_EQ(common.FILE, c.name);
        EXPECT_EQ(common.TOT, c.time_out);
        EXPECT_FALSE(session.SAVED);  // a chosen line
    }
}

TEST_F(DataEditors, ACompletedEntryMakesTheDataUnsavedAWriteBackAloneDoesNot) {
    // The write-backs tidy what the editors show (a tone code above 39 masked,
    // byte 1's system tone bit dropped under byte 6's); the user changed nothing.
    struct Case {
        const char* what;
        int editor;
        std::vector<int> keys;
        std::function<void(core::Image&)> setup;
        bool changed;  // the image differs from the one the editor opened on
        bool saved;
    };
    const Case cases[] = {
        {"a frequency accepted after a restart", CHANNELS, keys({key::ENTER}, "470.0000", {key::UP, key::ENTER}),
         nullptr, true, false},
        {"a tone accepted as it was", CHANNELS, {key::RIGHT, key::ENTER, key::ENTER}, nullptr, false, false},
        // Codes above 39 read by their low five bits, and the write-back stores them so.
        {"arrows over a tone code above 39", CHANNELS, {key::RIGHT, key::DOWN, key::LEFT},
         [](core::Image& m) { m(record_byte(1, 6)) = 45; }, true, true},
        {"an arrow over a clean record", CHANNELS, {key::RIGHT}, nullptr, false, true},
        // System tone 3 wins over byte 1's bit 5, which the write-back clears.
        {"leaving at once when byte 1 also claims system tone 2", COMMON, {},
         [](core::Image& m) { m(core::B_FLAGS_A) |= 32; }, true, true},
        {"a line chosen twice, changing nothing", COMMON, {'C', 'C'}, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Image before = core::DEFAULT_IMAGE(session.run);
        if (c.setup) c.setup(before);
        run(c.editor, false, c.keys, c.setup);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(session.MAP != before, c.changed);
        EXPECT_EQ(session.SAVED, c.saved);
    }
}

}  // namespace
