// The Band item: the menu, the confirmation and the image rewritten for the band.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "radio_fixture.h"
#include "ui/keys.h"

namespace {

using apptest::shown;
using ui::key::DOWN;
using ui::key::ENTER;
using ui::key::ESC;
using ui::key::UP;

constexpr int BAND = 3;
// Entry 0 is a filler, so that item numbers 1 to 3 index the array directly.
constexpr int ITEM_ROW[] = {0, 9, 10, 11};  // by item number

// Each test sets a band, scripts the keys, runs the command through radio and then compares image,
// run settings and screen with copies taken before.
class Band : public apptest::RadioFixture<apptest::PeerTerminal> {
protected:
    void SetUp() override {
        // The rig comes first: the copy below must hold the screen as the command will find it.
        RadioRig::SetUp();
        before = pc.screen;
    }

    // Puts the session in a known band. The run settings are set before DEFAULT_IMAGE, which
    // builds the image from them; the total and the name then get marks that a band change must
    // not touch.
    void set_band(bool vhf, bool ehm) {
        // The band bits as a settings byte holds them, both at once included.
        const core::RunSettings found = core::last_band({.PC_VHF = vhf, .PC_800 = ehm});
        session.run.band = found.band;
        session.run.EHM_too = found.EHM_too;
        session.MAP = core::DEFAULT_IMAGE(session.run);
        session.MAP(core::B_TOT) = 99;
        // Neighbouring bytes get different letters, so a name moved by one byte would show as
        // well: byte 104 is A, byte 105 is B.
        for (int n = core::B_NAME; n <= 128; ++n) session.MAP(n) = static_cast<std::uint8_t>('A' + n % 26);
    }
    // Keys for the question: scripted late, so the beep before it is over
    // and the question stands, and is shown, when they come.
    void answer(const std::vector<int>& keys) {
        // keys must hold at least one key, as the first alone carries the delay and the others
        // queue up behind it.
        term.key(keys.front(), term.monotonic_ms() + 10'000);
        term.keys({keys.begin() + 1, keys.end()});
    }
    // The question is gone again when the command returns, so it is looked for in the recorded
    // frames and not on the final screen.
    bool seen(int r, int c, const std::string& text) const { return shown(term.frames, r, c, text); }
    // The menu, the question and what was under them, all back as before.
    void expect_screen_back() const {
        // Compares the text of columns 34 to 79 only; colours are not part of it.
        for (int r = 6; r <= 14; ++r)
            EXPECT_EQ(row(r, 34, 46), platform::row_text(before, r, 34, 46)) << "row " << r;
    }
    std::vector<std::pair<int, int>> beep() const { return {{1000, static_cast<int>(platform::ticks_to_ms(5))}}; }

    platform::TextBuffer before;
};

TEST_F(Band, MenuOpensOnTheCurrentBandAndPickingItAsksNothing) {
    struct Case {
        bool vhf, ehm;
        // The item expected to be highlighted when the menu opens; with both band bits set it is
        // VHF, item 1.
        int start_item;
        std::vector<int> keys;  // picks a band that is current
    };
    const Case cases[] = {
        {true, false, 1, {ENTER}},
        {false, false, 2, {ENTER}},
        {false, true, 3, {ENTER}},
        {true, false, 1, {'v'}},
        {false, false, 2, {ESC}},
        // Both band bits: VHF and 800 each count as current.
        {true, true, 1, {'8'}},
        {true, true, 1, {ENTER}},
    };
    const std::uint8_t enhanced = ui::parse_color({}, ui.schemes.NORMAL).enhanced;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "VHF " << c.vhf << " EHM " << c.ehm << " key " << c.keys[0]);
        set_band(c.vhf, c.ehm);
        const core::Image map = session.MAP;
        const core::RunSettings run = session.run;
        // Frames and tones pile up over the loop; without the clear, front() would be the menu of
        // the first case.
        term.frames.clear();
        term.tones.clear();
        term.keys(c.keys);
        radio(BAND);
        // Stops the test here if nothing was drawn, as front() on an empty list is undefined.
        ASSERT_FALSE(term.frames.empty());
        const platform::TextBuffer& menu = term.frames.front();
        EXPECT_EQ(platform::row_text(menu, 7, 40, 11), "Select Band");
        // Compares two truth values, so it also fails when a second item is highlighted: with
        // start_item 2, items 1 and 3 must not have the enhanced colour.
        for (int item = 1; item <= 3; ++item)
            EXPECT_EQ(menu.at(ITEM_ROW[item], 40).attr == enhanced, item == c.start_item) << "item " << item;
        EXPECT_EQ(platform::row_text(menu, 9, 40, 11), "VHF 150-174");
        EXPECT_EQ(platform::row_text(menu, 10, 40, 11), "UHF 400-512");
        EXPECT_EQ(platform::row_text(menu, 11, 40, 11), "800 850-870");
        // The question beeps, so silence shows that it was not asked; the help topic still being
        // that of the menu says the same.
        EXPECT_TRUE(term.tones.empty());
        EXPECT_EQ(session.MAP, map);
        EXPECT_EQ(session.run, run);
        EXPECT_EQ(ui.HELPIDX, "~BAND");
        EXPECT_TRUE(term.script_done());
        expect_screen_back();
    }
}

TEST_F(Band, QuestionDependsOnSavedAndOnlyYesGoesOn) {
    struct Case {
        bool saved;
        std::vector<int> answer;  // after the band is picked
        bool changes;
    };
    // Enter alone takes the preset N, another letter counts as no, Esc cancels even after Y, and a
    // small y is as good as a capital.
    const Case cases[] = {
        {true, {ENTER}, false},     {false, {ENTER}, false},     {true, {'X', ENTER}, false},
        {false, {'Y', ESC}, false}, {true, {'y', ENTER}, true},  {false, {'Y', ENTER}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved << " key " << c.answer[0]);
        set_band(false, false);
        session.SAVED = c.saved;
        const core::Image map = session.MAP;
        term.frames.clear();
        term.tones.clear();
        // The menu opens on UHF, item 2, so one step up picks VHF.
        term.keys({UP, ENTER});
        answer(c.answer);
        radio(BAND);
        const std::string line7 = c.saved ? "Change Frequency Band" : "Current Data not saved!!";
        const std::string line8 = c.saved ? "Are you Sure?!?" : "Change Band anyway:";
        EXPECT_TRUE(seen(7, 45, line7));
        // The field's place follows the length of the text: 15 characters from column 45 put the N
        // in column 61, 19 put it in 65.
        EXPECT_TRUE(seen(8, 45, line8 + " N"));  // the field, one blank after the text, preset N
        EXPECT_EQ(ui.HELPIDX, c.saved ? "~BAND CONFIRM" : "~NOT SAVED");
        EXPECT_EQ(term.tones, beep());
        // Every case starts in UHF, so VHF is set exactly when the change went through.
        EXPECT_EQ(session.run.VHF(), c.changes);
        EXPECT_EQ(session.MAP != map, c.changes);
        EXPECT_EQ(session.SAVED, c.saved);
        EXPECT_EQ(ui.screen.color, ui::parse_color({}, ui.schemes.NORMAL));
        EXPECT_TRUE(term.script_done());
        expect_screen_back();
    }
}

// What a change writes, and what it leaves.
TEST_F(Band, ChangeRewritesTheBandBytesAndKeepsTheRest) {
    struct Case {
        const char* name;
        bool vhf, ehm;  // the band before
        std::function<void(platform::Headless&)> pick;
        core::Band to;
        // What bytes 3 and 4 of the image must hold after the change.
        std::uint8_t r_high, r_low;
    };
    // The clicks hit a row of the menu, 11 for item 3 and 9 for item 1, anywhere along its text.
    const Case cases[] = {
        {"UHF to VHF", false, false, [](platform::Headless& t) { t.keys({UP, ENTER}); }, core::Band::VHF, 10, 0},
        {"VHF to UHF", true, false, [](platform::Headless& t) { t.keys({DOWN, ENTER}); }, core::Band::UHF, 4, 136},
        {"UHF to 800 by a click", false, false, [](platform::Headless& t) { t.click(11, 50); }, core::Band::B800, 8, 0},
        {"800 to VHF by a click", false, true, [](platform::Headless& t) { t.click(9, 40); }, core::Band::VHF, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_band(c.vhf, c.ehm);
        // Bits the band code does not own stay as they are.
        session.MAP(core::B_FLAGS_B) = static_cast<std::uint8_t>(session.MAP(core::B_FLAGS_B) | 0xE4);
        // An arbitrary mark: a checksum worked out anew during the change would replace it.
        session.MAP(core::B_CHECKSUM) = 0x33;
        // Copied after the marks are in, so that they count as part of what must be kept.
        const core::Image was = session.MAP;
        c.pick(term);
        term.keys({'Y', ENTER});
        radio(BAND);

        EXPECT_EQ(core::band_of(session.run), c.to);
        EXPECT_EQ(session.run.FIRST_IF, 45);
        EXPECT_FALSE(session.run.SPLINTER);
        EXPECT_EQ(session.MAP(3), c.r_high);
        EXPECT_EQ(session.MAP(4), c.r_low);
        const int code = c.to == core::Band::VHF ? 1 : c.to == core::Band::B800 ? 2 : 0;
        // Only the two low bits carry the band: E4 hex going to VHF, code 1, becomes E5.
        EXPECT_EQ(session.MAP(core::B_FLAGS_B), (was(core::B_FLAGS_B) & ~3) | code);
        core::Image expected = was;
        // Applies the band defaults to the old image, using the run settings after the change.
        // Comparing whole images catches a stray write to any other byte, while the fixed numbers
        // above catch wrong values in the defaults themselves.
        core::BAND_DEFAULTS(expected, c.to, session.run);
        EXPECT_EQ(session.MAP, expected);
        EXPECT_EQ(session.MAP(core::B_TOT), 99);
        for (int n = core::B_NAME; n <= 128; ++n) EXPECT_EQ(session.MAP(n), was(n)) << "byte " << n;
        EXPECT_EQ(session.MAP(core::B_CHECKSUM), 0x33);  // not refreshed until the next Send or Save
        EXPECT_TRUE(session.SAVED);
        EXPECT_TRUE(term.script_done());
        expect_screen_back();
    }
}

TEST_F(Band, VhfRecordsAreTheDefaultsOfTheTable) {
    // Starts in UHF, so the VHF records can only come from the change and not from the image set
    // up here.
    set_band(false, false);
    term.keys({UP, ENTER, 'Y', ENTER});
    radio(BAND);
    const std::uint8_t record[] = {125, 122, 160, 162, 0, 1};
    // All 14 records must hold the same six bytes; bytes count from 1 and the array from 0, hence
    // b - 1.
    for (int k = 1; k <= 14; ++k)
        for (int b = 1; b <= 6; ++b)
            EXPECT_EQ(session.MAP(core::record_byte(k, b)), record[b - 1]) << "record " << k << " byte " << b;
}

}  // namespace
