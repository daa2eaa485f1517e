/*
 * Plays scripted keys and mouse clicks into the channel editor and checks what it leaves on the
 * screen, in the stored image, in the help topic and in the SAVED flag. A test sets the edition,
 * band or image bytes, queues its input, and then starts the editor: through run() when the script
 * ends by leaving the screen, or through run_to_wait() when it is meant to run out so that the
 * screen freezes at that wait. Session, screen and recorded tones carry over between the loop
 * passes of a test, so a case that needs a fresh image or flag must reset it.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/encoding.h"
#include "fixture.h"
#include "screens/data.h"
#include "screens/title_bar.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using apptest::App;
using core::Band;
using core::record_byte;

enum Edition { STANDARD, KALVORIN, WQZ };

const std::string BACKDROP = platform::cp437("▒");

// Fixture for the colour screen. Its helpers prepare the session and start the editor, and the
// checks read the screen through row() and attr(), which take the row before the column.
class Channels : public App {
protected:
    explicit Channels(bool color = true) : App(color) {
        term.idle_limit_ms = 2000;  // no screen here waits with a time limit
    }

    // The image is built from session.run, so the band and the splinter flag must be set before
    // the last line. Bytes a test has put into MAP earlier are lost.
    void band(Band b, bool splinter = false) {
        core::set_band(session.run, b);
        session.run.SPLINTER = splinter;
        session.MAP = core::DEFAULT_IMAGE(session.run);
    }
    // Writes both flags on each call, so that the edition of an earlier loop pass cannot linger.
    // STANDARD is what remains when both are off.
    void edition(Edition e) {
        session.settings.PC_KALVORI = e == KALVORIN;
        session.settings.PC_WQZ = e == WQZ;
    }
    void run() {
        screens::DATA(ui, session, 1);
    }
    // Runs until the editor waits for a key the script no longer has: the
    // screen is then what the user sees at that wait.
    void run_to_wait() {
        ui.windows.PAINT(screens::title_bar(ui, session));  // over whatever an earlier abandoned run left
        // The exception is the expected end: a script that makes the editor return normally fails
        // here, so the queued keys must not go on to leave the screen.
        EXPECT_THROW(screens::DATA(ui, session, 1), platform::ScriptExhausted);
    }
    // Decodes the image anew on each call, so it tells what was stored and not what is displayed.
    // Channels count from 1, and the decode must succeed, because the result is dereferenced
    // directly.
    core::Channel channel(int k) const { return *core::DECODE_CHANNEL(session.MAP, session.run, k); }
    // The 12 cells of the field at (r, c) carry the highlight, the next one not.
    void expect_highlight(int r, int c, int attribute) {
        for (int i = 0; i < 12; ++i) EXPECT_EQ(attr(r, c + i), attribute) << "row " << r << " col " << c + i;
        // The thirteenth cell catches a bar that is too long: for a field at column 25 the bar
        // covers 25 to 36, and 37 must differ.
        EXPECT_NE(attr(r, c + 12), attribute) << "row " << r;
    }
    // The lines of a warning box from row 11, as written at column 41 up to the frame.
    void expect_box_lines(const std::vector<std::string>& lines, int width) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string want = lines[i];
            // Padding makes the blanks after the text part of the check: "tone!!" at width 35
            // needs 29 blanks behind it, and an empty string demands a blank row.
            want.resize(static_cast<std::size_t>(width), ' ');
            EXPECT_EQ(row(11 + static_cast<int>(i), 41, width), want) << "row " << 11 + i;
        }
    }
    void entry(const std::string& typed) {  // Enter on the highlighted field, the text, Enter
        term.key(key::ENTER);
        term.text(typed);
        term.key(key::ENTER);
    }
};

// A fixture of its own, because colour or mono is settled in the constructor, before a test body
// runs.
class MonoChannels : public Channels {
protected:
    MonoChannels() : Channels(false) {}
};

TEST_F(Channels, LeavingAtOnceChangesNothingAndRepaintsTheBackdrop) {
    // Codes above 39 would be masked by any write-back.
    session.MAP(record_byte(1, 5)) = 45;
    session.MAP(record_byte(1, 7)) = 45;
    edition(WQZ);
    const core::Image before = session.MAP;
    // Both values are tried because a screen that set the flag would pass with true, and one that
    // cleared it would pass with false.
    for (const bool saved : {true, false}) {
        // F1 is an exception to the write-back that an arrow sets off in
        // AnyKeyWritesTheShownChannelBack: after it the 45s must survive too.
        for (const std::vector<int>& keys : {std::vector<int>{key::ESC}, std::vector<int>{key::F1, key::ESC}}) {
            session.SAVED = saved;
            term.keys(keys);
            run();
            EXPECT_EQ(session.MAP, before);
            EXPECT_EQ(session.SAVED, saved);
        }
    }
    std::string backdrop;
    for (int i = 0; i < 37; ++i) backdrop += BACKDROP;
    // The window's corners lie at (8, 22) and (14, 57), so the area checked also takes in one row
    // below it and one column to its right.
    for (int r = 8; r <= 15; ++r) EXPECT_EQ(row(r, 22, 37), backdrop) << "row " << r;
    EXPECT_EQ(row(24), std::string(80, ' '));
}

TEST_F(Channels, OpensOnChannelOneWithTheEditionsFields) {
    struct Case {
        Edition edition;
        int multi;
        std::string row10, row11, row12;  // the tone column
        std::string help;
        std::string status;  // row 24 at the first wait
    };
    const std::string blank(12, ' ');
    const std::string multi_status =
        std::string(16, ' ') + "<PGUP>/<PGDN> To Change Channels or <ESC> to exit" + std::string(15, ' ');
    // Only the WQZ case switches PC_MULT on, and with it come the other help topic and a status
    // line at the first wait. Only that edition has a tone field on row 10; the other two must
    // leave it blank.
    const Case cases[] = {
        {STANDARD, 0, blank, "Encode   0.0", "Decode  67.0", "~FREQUENCIES", std::string(80, ' ')},
        {KALVORIN, 0, blank, "EMG PL   0.0", "RPT PL  67.0", "~FREQUENCIES", std::string(80, ' ')},
        {WQZ, 1, " Tx PL   0.0", "\"C\" PL   0.0", "\"S\" PL  67.0", "~MULTI-FREQS", multi_status},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row11);
        edition(c.edition);
        session.settings.PC_MULT = c.multi;
        run_to_wait();
        EXPECT_EQ(row(8, 22, 1), platform::cp437("╔"));
        EXPECT_EQ(row(14, 57, 1), platform::cp437("╝"));
        EXPECT_EQ(row(8, 32, 16), " Frequency Data ");
        EXPECT_EQ(row(9, 25, 10), "Channel  1");
        EXPECT_EQ(row(11, 25, 12), "Tx: 460.6125");
        EXPECT_EQ(row(12, 25, 12), "Rx: 460.6125");
        EXPECT_EQ(row(10, 40, 12), c.row10);
        EXPECT_EQ(row(11, 40, 12), c.row11);
        EXPECT_EQ(row(12, 40, 12), c.row12);
        EXPECT_EQ(ui.HELPIDX, c.help);
        EXPECT_EQ(row(24), c.status);
        expect_highlight(11, 25, 62);
        EXPECT_EQ(attr(12, 25), 0x1F);  // the window colour, bright white on blue
    }
}

TEST_F(MonoChannels, TheHighlightIsLightGreyOnBlack) {
    run_to_wait();
    expect_highlight(11, 25, 7);
}

TEST_F(Channels, AnyKeyWritesTheShownChannelBack) {
    // A code above 39 reads by its low five bits and is stored that way; the
    // encode tone byte is the WQZ edition's only. An arrow is no entry: the
    // data stays saved.
    for (const Edition e : {STANDARD, KALVORIN, WQZ}) {
        SCOPED_TRACE(e);
        session.MAP = core::DEFAULT_IMAGE(session.run);
        session.MAP(record_byte(1, 5)) = 45;
        session.MAP(record_byte(1, 6)) = 63;
        session.MAP(record_byte(1, 7)) = 45;
        // Copied after the three bytes are set, so that a byte the write-back leaves alone is
        // compared with its odd value: byte 7 stays 45 outside the WQZ edition.
        core::Image expected = session.MAP;
        // 45 is 32 + 13 and 63 is 32 + 31, so the low five bits leave 13 and 31.
        expected(record_byte(1, 5)) = 13;
        expected(record_byte(1, 6)) = 31;
        if (e == WQZ) expected(record_byte(1, 7)) = 13;
        edition(e);
        session.SAVED = true;
        term.keys({key::RIGHT, key::ESC});
        run();
        EXPECT_EQ(session.MAP, expected);
        EXPECT_TRUE(session.SAVED);
    }
}

TEST_F(Channels, FrequenciesOutsideTheBandsRangeAreRefused) {
    struct Case {
        Band band;
        bool receive;
        const char* typed;
        bool accepted;
    };
    // The range includes its limits: 136.0000, 800.0000 and 950.0000 are taken, while 135.9999,
    // 799.9999 and 950.0001 are refused. VHF differs by direction: transmit takes 175.0000, which
    // receive refuses.
    const Case cases[] = {
        {Band::VHF, false, "175.0000", true},  {Band::VHF, true, "175.0000", false},
        {Band::VHF, true, "174.0000", true},   {Band::VHF, false, "135.9999", false},
        {Band::VHF, true, "135.9999", false},  {Band::VHF, false, "136.0000", true},
        {Band::UHF, false, "512.0000", true},  {Band::UHF, true, "512.0000", true},
        {Band::UHF, true, "399.9875", false},  {Band::B800, false, "799.9999", false},
        {Band::B800, true, "950.0001", false}, {Band::B800, false, "950.0000", true},
        {Band::B800, true, "800.0000", true},
    };
    const std::string single_status = std::string(31, ' ') + "Edit Channel Data";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.receive ? " receive" : " transmit"));
        band(c.band);
        session.SAVED = true;
        // Read before the editor runs, so that a refused entry and the untouched direction have a
        // value to be compared with.
        const core::Channel old = channel(1);
        if (c.receive) term.key(key::DOWN);
        term.key(key::ENTER);
        term.text(c.typed);
        term.key(key::ENTER);
        // Accepted, the editor waits for its next key; refused, the field stays open.
        run_to_wait();
        // The first 48 cells are 31 blanks and the 17 characters of the idle prompt. An open field
        // has its own prompt on this row, so equality tells whether the entry was taken.
        EXPECT_EQ(row(24, 0, 48) == single_status, c.accepted) << row(24);
        const core::Channel now = channel(1);
        const double want = c.accepted ? std::stod(c.typed) : (c.receive ? old.RX_FREQ : old.TX_FREQ);
        EXPECT_NEAR(c.receive ? now.RX_FREQ : now.TX_FREQ, want, 1e-6);
        EXPECT_NEAR(c.receive ? now.TX_FREQ : now.RX_FREQ, c.receive ? old.TX_FREQ : old.RX_FREQ, 1e-6);
        EXPECT_EQ(session.SAVED, !c.accepted);
    }
}

TEST_F(Channels, ATypedFrequencyIsMovedDownOntoTheStep) {
    struct Case {
        bool splinter;
        const char* typed;
        const char* shown;
    };
    // 155.0037 falls to the 5 kHz step at 155.0000, while 155.0050 is a step already. With 6.25
    // kHz steps the next one up is 155.00625, so 155.0062 is just short of it and falls back to
    // 155.0000.
    const Case cases[] = {
        {false, "155.0037", "155.0000"},
        {false, "155.0050", "155.0050"},
        {true, "155.0062", "155.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        band(Band::VHF, c.splinter);
        entry(c.typed);  // the transmit frequency
        run_to_wait();
        EXPECT_EQ(row(11, 25, 12), std::string("Tx: ") + c.shown);
        EXPECT_NEAR(channel(1).TX_FREQ, std::stod(c.shown), 1e-9);
    }
}

TEST_F(Channels, AcceptingTheShownSixPointTwoFiveKilohertzValueKeepsTheChannel) {
    // 155.03125 shows as 155.0312; taken as shown it must not go a step down.
    band(Band::VHF, true);
    core::Channel ch = channel(1);
    ch.TX_FREQ = 155.03125;
    ASSERT_EQ(core::ENCODE_CHANNEL(session.MAP, session.run, 1, ch, false), core::EncodeResult::OK);
    // The first Enter opens the field and the second accepts its text with nothing typed. A typed
    // value with four decimals can lose a step, as 155.0062 does in the test above; an unchanged
    // one must not.
    term.keys({key::ENTER, key::ENTER});
    run_to_wait();
    EXPECT_EQ(row(11, 25, 12), "Tx: 155.0312");
    EXPECT_NEAR(channel(1).TX_FREQ, 155.03125, 1e-9);
    // Accepting an entry counts as a change even when the frequency is the same.
    EXPECT_FALSE(session.SAVED);
}

TEST_F(Channels, ADigitOpensTheHighlightedFieldAsItsFirstKey) {
    band(Band::VHF);
    term.key(key::DOWN);
    term.key('1');
    run_to_wait();
    EXPECT_EQ(row(24, 19, 41), "Enter receive frequency and press <Enter>");
    EXPECT_TRUE(pc.screen.cursor_visible);
    EXPECT_EQ(pc.screen.cursor_row, 12);

    // Keys typed in one burst with the digit all reach the field.
    session.MAP = core::DEFAULT_IMAGE(session.run);
    term.key(key::DOWN);
    term.key('1');
    for (const int k : std::vector<int>{'5', '0', '.', '5', key::ENTER}) term.key(k, -2);
    run_to_wait();
    // The opening digit and the burst together give 150.5; a lost first key would leave 50.5.
    EXPECT_EQ(row(12, 25, 12), "Rx: 150.5000");
    EXPECT_NEAR(channel(1).RX_FREQ, 150.5, 1e-9);
    EXPECT_FALSE(session.SAVED);
}

const std::pair<int, int> WARNING_BEEP{1000, static_cast<int>(platform::ticks_to_ms(5))};

TEST_F(Channels, AToneThatMatchesNothingBeepsAndOffersTheList) {
    session.MAP(record_byte(1, 5)) = 5;  // " 77.0"
    term.key(key::RIGHT);
    // The list spells its entries with a decimal, so "67" does not match " 67.0", whereas "77.0"
    // and "0.0" are recognised in the tests below.
    entry("67");
    run_to_wait();
    EXPECT_EQ(term.tones, (std::vector<std::pair<int, int>>{WARNING_BEEP}));
    EXPECT_EQ(ui.HELPIDX, "~WRONG TONE");
    EXPECT_EQ(row(13, 54, 1), platform::cp437("╔"));
    EXPECT_EQ(row(13, 56, 7), " Tones ");
    EXPECT_EQ(row(14, 64, 1), platform::cp437("▲"));
    EXPECT_EQ(row(20, 64, 1), platform::cp437("▼"));
    const char* first_seven[] = {"  0.0", " 67.0", " 69.3", " 71.9", " 74.4", " 77.0", " 79.7"};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(row(14 + r, 57, 5), first_seven[r]);
    // The list opens at its top and not at the field's own tone, 77.0, which is on the sixth row.
    EXPECT_EQ(attr(14, 57), 0x70);  // the highlight on the first entry
    EXPECT_EQ(attr(15, 57), 0x0F);
}

TEST_F(Channels, TheToneListGivesTheChosenEntryOrNoToneOnEsc) {
    // The list's keys come after the beep: stuffing the list's start key
    // discards whatever was typed during it.
    using Pick = std::function<void(platform::Headless&, std::int64_t at)>;
    struct Case {
        const char* name;
        Pick pick;
        int code;  // record byte 5 afterwards
    };
    // Esc and the right button do not restore the former code 5: they store 0, no tone. The other
    // results are positions counted from 0, so a click on row 16, two below the first entry at row
    // 14, gives 2.
    const Case cases[] = {
        {"Esc", [](platform::Headless& t, std::int64_t at) { t.key(key::ESC, at); }, 0},
        {"right click",
         [](platform::Headless& t, std::int64_t at) {
             t.press(5, 5, platform::BUTTON_RIGHT, at);
             t.release(5, 5, platform::BUTTON_RIGHT, -2);
         },
         0},
        {"Down, Down, Enter",
         [](platform::Headless& t, std::int64_t at) {
             t.key(key::DOWN, at);
             t.keys({key::DOWN, key::ENTER});
         },
         2},
        {"click on the third row",
         [](platform::Headless& t, std::int64_t at) {
             t.press(16, 58, platform::BUTTON_LEFT, at);
             t.release(16, 58, platform::BUTTON_LEFT, -2);
         },
         2},
        // Eight Downs leave entry 9 highlighted on the bottom row; a click two
        // rows higher takes entry 7.
        {"click after scrolling",
         [](platform::Headless& t, std::int64_t at) {
             t.key(key::DOWN, at);
             for (int i = 1; i < 8; ++i) t.key(key::DOWN);
             // Not within a held-arrow pause, which would take it for a held button.
             t.press(18, 60, platform::BUTTON_LEFT, at + 5'000);
             t.release(18, 60, platform::BUTTON_LEFT, -2);
         },
         6},
        {"a click on the down arrow, then Enter",
         [](platform::Headless& t, std::int64_t at) {
             // The arrow moves the highlight one entry down without choosing it, so Enter is still
             // needed.
             t.press(20, 64, platform::BUTTON_LEFT, at);
             t.release(20, 64, platform::BUTTON_LEFT, -2);
             t.key(key::ENTER);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.MAP = core::DEFAULT_IMAGE(session.run);
        session.MAP(record_byte(1, 5)) = 5;
        session.MAP(record_byte(1, 6)) = 20;  // "127.3", clear of every pick
        session.SAVED = true;
        term.key(key::RIGHT);
        entry("67");
        // The time is absolute and the clock runs on across the cases, so it is read anew in each
        // pass.
        c.pick(term, term.monotonic_ms() + 10'000);
        run_to_wait();
        EXPECT_EQ(session.MAP(record_byte(1, 5)), c.code);
        // The stored code is the index into CTCSS: code 2 must show the third tone, " 69.3".
        EXPECT_EQ(row(11, 47, 5), core::CTCSS[static_cast<std::size_t>(c.code)]);
        EXPECT_EQ(ui.HELPIDX, "~FREQUENCIES");
        // The list's frame starts at (13, 54) and so lay over the right end of the window's bottom
        // line.
        EXPECT_EQ(row(14, 54, 4), platform::cp437("═══╝"));  // the window's frame again
        EXPECT_FALSE(session.SAVED);
    }
}

TEST_F(Channels, NoReceiveToneIsRefusedInEveryEdition) {
    const std::vector<std::string> box = {"Sub-Audible Decode cannot", "be 0.0.  The QBT-610 must",
                                          "be tone protected on the", "handheld to base direction", "Press any key..."};
    for (const Edition e : {STANDARD, KALVORIN, WQZ}) {
        SCOPED_TRACE(e);
        edition(e);
        // Played twice, because a run that has stopped inside the box cannot be resumed: the first
        // looks at the open box, the second dismisses it and looks at the result.
        auto script = [&] {
            session.MAP = core::DEFAULT_IMAGE(session.run);
            session.MAP(record_byte(1, 6)) = 5;  // " 77.0"
            // The beeps of earlier runs stay recorded, and the check below wants exactly one.
            term.tones.clear();
            term.keys({key::DOWN, key::RIGHT});
            entry("0.0");
        };
        script();
        run_to_wait();
        EXPECT_EQ(term.tones, (std::vector<std::pair<int, int>>{WARNING_BEEP}));
        EXPECT_EQ(row(10, 37, 1), platform::cp437("╔"));
        EXPECT_EQ(row(16, 69, 1), platform::cp437("╝"));
        EXPECT_EQ(attr(11, 41), 0x4F);  // bright white on red
        expect_box_lines(box, 28);

        script();
        term.key(key::ESC);  // dismisses the box
        run_to_wait();
        // Neither the refused code 0 nor the former 5 remains: the field is set to code 1, which
        // is 67.0.
        EXPECT_EQ(session.MAP(record_byte(1, 6)), 1);
        EXPECT_EQ(row(12, 47, 5), " 67.0");
        EXPECT_EQ(row(16, 69, 1), platform::cp437("▒"));  // the area is back
    }
}

TEST_F(Channels, EqualDecodeAndEncodeTonesAreReportedAndKept) {
    struct Case {
        Edition edition;
        bool receive;  // the tone typed last
        std::vector<std::string> lines;
    };
    // Empty strings stand for blank rows. The prompt is on row 16, the sixth line, except for a
    // receive tone typed in the KALVORIN and WQZ editions, where it is on row 15.
    const Case cases[] = {
        {STANDARD, false,
         {"Sub-Audible Encode cannot", "be the same as Decode or", "the QBT-610 will not be able",
          "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."}},
        {STANDARD, true,
         {"Sub-Audible Decode cannot", "be the same as Encode or", "the QBT-610 will not be able",
          "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."}},
        {KALVORIN, false,
         {"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "", "Press any key to continue..."}},
        {KALVORIN, true,
         {"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "Press any key to continue...", ""}},
        {WQZ, false, {"\"C\" tone cannot be the", "same as \"S\" tone!!!", "", "", "", "Press any key to continue..."}},
        {WQZ, true, {"\"S\" tone cannot be the", "same as \"C\" tone!!!", "", "", "Press any key to continue...", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        edition(c.edition);
        auto script = [&] {
            session.MAP = core::DEFAULT_IMAGE(session.run);
            // Codes 5 and 9 are 77.0 and 88.5. Typing into one field the tone of the other makes
            // them equal: 88.5 as encode gives 9 and 9, 77.0 as decode gives 5 and 5.
            session.MAP(record_byte(1, 5)) = 5;
            session.MAP(record_byte(1, 6)) = 9;
            session.SAVED = true;
            term.keys(c.receive ? std::vector<int>{key::DOWN, key::RIGHT} : std::vector<int>{key::RIGHT});
            entry(c.receive ? "77.0" : "88.5");
        };
        script();
        run_to_wait();
        EXPECT_EQ(row(10, 37, 1), platform::cp437("╔"));
        EXPECT_EQ(row(17, 76, 1), platform::cp437("╝"));
        expect_box_lines(c.lines, 35);

        script();
        term.key(key::ESC);  // the key that closes the box does not undo the entry
        run_to_wait();
        EXPECT_EQ(session.MAP(record_byte(1, 5)), c.receive ? 5 : 9);
        EXPECT_EQ(session.MAP(record_byte(1, 6)), c.receive ? 5 : 9);
        EXPECT_FALSE(session.SAVED);
    }
}

TEST_F(Channels, AnAbandonedEntryLeavesTheDataSaved) {
    // The first ESC closes the field and the second leaves the editor, as run() needs. In the
    // third script the lone 7 matches no tone, but since ESC drops it there must be no beep.
    for (const std::vector<int>& keys : {std::vector<int>{key::ENTER, key::ESC, key::ESC},
                                         std::vector<int>{key::RIGHT, key::ENTER, key::ESC, key::ESC},
                                         std::vector<int>{key::RIGHT, key::ENTER, '7', key::ESC, key::ESC}}) {
        const core::Image before = session.MAP;
        term.keys(keys);
        run();
        EXPECT_TRUE(session.SAVED);
        EXPECT_EQ(session.MAP, before);
        EXPECT_TRUE(term.tones.empty());
    }
}

TEST_F(Channels, PagingStepsThroughTheFourteenChannelsOnlyWithTheOption) {
    struct Case {
        int multi;
        std::vector<int> keys;
        const char* shown;
    };
    // PGUP counts up and PGDN down, with 1 and 14 as neighbours. Without the option both keys
    // leave channel 1 shown.
    const Case cases[] = {
        {1, {key::PGUP}, "Channel  2"},
        {1, {key::PGDN}, "Channel 14"},
        {1, {key::PGDN, key::PGUP}, "Channel  1"},
        {1, {key::PGUP, key::PGUP, key::PGDN}, "Channel  2"},
        {0, {key::PGUP}, "Channel  1"},
        {0, {key::PGDN}, "Channel  1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        session.settings.PC_MULT = c.multi;
        term.keys(c.keys);
        // The editor opens on channel 1 again in each pass, wherever the last one stopped: from
        // channel 2, PGDN could not lead to 14.
        run_to_wait();
        EXPECT_EQ(row(9, 25, 10), c.shown);
        EXPECT_EQ(row(24, 0, 48), c.multi ? std::string(16, ' ') + "<PGUP>/<PGDN> To Change Channels"
                                          : std::string(31, ' ') + "Edit Channel Data");
        expect_highlight(11, 25, 62);  // the highlight stays where it was
    }
}

TEST_F(Channels, PgDnEndingAnEntryStoresItInTheChannelItWasTypedFor) {
    band(Band::VHF);
    session.settings.PC_MULT = 1;
    const core::Image before = session.MAP;
    // Four PGUPs lead from channel 1 to channel 5, where Enter opens the transmit field.
    term.keys({key::PGUP, key::PGUP, key::PGUP, key::PGUP, key::ENTER});
    term.text("150.0000");
    // PGDN ends the entry and pages with one key, so the value has to go into channel 5 although
    // channel 4 is shown next.
    term.key(key::PGDN);
    run_to_wait();
    EXPECT_EQ(row(9, 25, 10), "Channel  4");
    EXPECT_EQ(row(11, 25, 12), "Tx: 160.6100");
    EXPECT_NEAR(channel(5).TX_FREQ, 150.0, 1e-9);
    for (int k = 1; k <= 14; ++k) {
        if (k == 5) continue;
        for (int b = 1; b <= 8; ++b) EXPECT_EQ(session.MAP(record_byte(k, b)), before(record_byte(k, b))) << k;
    }
}

TEST_F(Channels, TheArrowsMoveTheHighlightByEdition) {
    struct Case {
        Edition edition;
        std::vector<int> keys;
        int row, col;
    };
    // Both directions wrap: from (12, 25) LEFT goes to the tone column, and DOWN goes back to row
    // 11. The WQZ tone column has three rows, 10 to 12, but the frequency column two, so LEFT from
    // row 10 lands on row 11.
    const Case cases[] = {
        {STANDARD, {key::RIGHT}, 11, 40},
        {STANDARD, {key::DOWN}, 12, 25},
        {STANDARD, {key::DOWN, key::DOWN}, 11, 25},
        {STANDARD, {key::RIGHT, key::UP}, 12, 40},
        {STANDARD, {key::DOWN, key::LEFT}, 12, 40},
        {STANDARD, {key::DOWN, key::LEFT, key::RIGHT}, 12, 25},
        {WQZ, {key::RIGHT, key::UP}, 10, 40},
        {WQZ, {key::RIGHT, key::UP, key::LEFT}, 11, 25},
        {WQZ, {key::RIGHT, key::UP, key::UP}, 12, 40},
        {WQZ, {key::RIGHT, key::DOWN, key::DOWN}, 10, 40},
        {WQZ, {key::RIGHT, key::DOWN}, 12, 40},
        {WQZ, {key::UP}, 12, 25},
        {WQZ, {key::UP, key::UP}, 11, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edition << " to " << c.row << "," << c.col);
        edition(c.edition);
        term.keys(c.keys);
        run_to_wait();
        expect_highlight(c.row, c.col, 62);
        // A neighbour in the same column must have the plain window colour: row 12 when the
        // highlight is on 11, otherwise row 11.
        EXPECT_EQ(attr(c.row == 11 ? 12 : 11, c.col), 0x1F);
    }
}

TEST_F(Channels, DataWithoutAStepShowsAsterisksAndRefusesEntries) {
    // Bytes 3 and 4 hold the number from which the step is derived; with 0 there is none, and no
    // frequency can be worked out.
    session.MAP(3) = 0;
    session.MAP(4) = 0;
    // Shown by its low five bits as code 13, 100.0. The write-back would have stored 13, so the
    // equality with before proves that it is skipped when there is no step.
    session.MAP(record_byte(1, 6)) = 45;
    const core::Image before = session.MAP;
    for (const std::vector<int>& keys : {std::vector<int>{key::ENTER}, std::vector<int>{key::DOWN, '1'},
                                         std::vector<int>{key::RIGHT, key::ENTER}}) {
        term.keys(keys);
        run_to_wait();
        EXPECT_EQ(row(11, 25, 12), "Tx: ********");
        EXPECT_EQ(row(12, 25, 12), "Rx: ********");
        EXPECT_EQ(row(12, 40, 12), "Decode 100.0");
        EXPECT_EQ(row(24), "        This data has no channel step: change the band to edit channels         ");
        EXPECT_FALSE(pc.screen.cursor_visible);  // no field opened
        EXPECT_EQ(session.MAP, before);
        EXPECT_TRUE(session.SAVED);
    }
}

TEST_F(Channels, AFrequencyTheWordCannotHoldIsNotStored) {
    // With R = 65535 the 12.8 MHz reference gives a step so small that 150 MHz
    // needs more steps than a word holds.
    band(Band::VHF);
    session.MAP(3) = 255;
    session.MAP(4) = 255;
    const core::Image before = session.MAP;
    // Worked out from the altered image, because with this step the channel's stored word no
    // longer means the band's default frequency.
    const std::string shown = "Tx: " + core::freq_text(channel(1).TX_FREQ);
    term.key(key::ENTER);
    // 150.0000 lies inside the VHF range, so it passes that check and is turned down when it is to
    // be encoded.
    term.text("150.0000");
    term.key(key::ENTER);
    run_to_wait();
    EXPECT_EQ(session.MAP, before);
    EXPECT_EQ(row(11, 25, 12), shown);  // what the image holds, not what was typed
    EXPECT_EQ(row(24), "      Transmit frequency does not fit this data's channel step: not stored      ");
}

}  // namespace
