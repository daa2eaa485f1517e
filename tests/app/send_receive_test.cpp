// Send and Receive against a scripted repeater on a pseudo-terminal, on the
// fake clock.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "radio_fixture.h"
#include "tests/support/env_at.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace {

using apptest::ACK;
using apptest::bytes_of;
using apptest::ScriptedPeer;
using apptest::shown;
using ui::key::ENTER;
using ui::key::ESC;
using ui::key::F1;

// The choice numbers radio() is called with; OtherChoicesDoNothing covers two values outside them.
constexpr int SEND = 1, RECEIVE = 2;
// A request is a single byte and goes out before any image byte. In the peer's count of received
// bytes it is index 0, so image byte n sits at index n.
constexpr char REQUEST_SEND = 0x01, REQUEST_RECEIVE = 0x16, NAK = 0x15;

using apptest::CHECKSUM_ERROR;
using apptest::COMPLETE;
using apptest::NOT_RESPONDING;
using apptest::TIMEOUT;
using support::data_image;
// Converted to code page 437, each glyph is one byte, which lets a string's size() serve as its
// width in columns when a row is compared.
const std::string FULL = platform::cp437("█"), LIGHT = platform::cp437("░");

// The bar with its first n cells drawn.
std::string bar(int n) {
    std::string s;
    // One cell stands for a group of 8 image bytes, so 16 cells cover all 128. bar(0) is all light
    // and bar(16) all full.
    for (int i = 0; i < 16; ++i) s += i < n ? FULL : LIGHT;
    return s;
}

// A table's case is named and printed by its description, never by its bytes,
// which hold pointers and differ from build to build.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores in a case name, so "wrong checksum"
    // becomes wrong_checksum. Two descriptions that differ only in punctuation would clash. The
    // cast keeps a negative char away from isalnum, where it is undefined.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The image as a Send puts it on the line: byte 8 refreshed first.
core::Image as_sent(core::Image img) {
    // The image is passed by value, so the caller's copy keeps its old checksum while the expected
    // one is worked out.
    img(core::B_CHECKSUM) = core::CHECKSUM(img);
    return img;
}

// Runs Send and Receive with a scripted peer at the far end of the port. A test scripts the peer's
// answers and the keys first, then calls radio(), which returns when the command is over, and then
// looks through the recorded frames for what was on the screen in between.
class Radio : public apptest::RadioFixture<apptest::PeerTerminal> {
protected:
    void SetUp() override {
        RadioRig::SetUp();
        term.peer = &peer;
        open_port(peer.path());
        // Copied last, so that it holds what the setup painted. expect_box_gone() and the checks
        // of row 24 compare with this picture.
        before = pc.screen;
    }

    // The key that ends the transfer's last box. Keys come in while the
    // program waits for the line, so a box's key is scripted late: the box
    // stands, and is shown, until then.
    void box_key(int code = ENTER) { term.key(code, term.monotonic_ms() + 100'000); }
    void go_and_answer() {
        // This Enter is taken at the cable prompt. The second key lies 100 seconds ahead on the
        // fake clock, so it cannot be used up before the last box stands. Both must be scripted
        // before radio() is called.
        term.key(ENTER);
        box_key();
    }

    // Looks through every recorded frame, so a box that has since been taken away still counts. A
    // test that runs several cases in a loop has to clear term.frames, or an earlier case's box
    // would satisfy a later check.
    bool seen(int r, int c, const std::string& text) const { return shown(term.frames, r, c, text); }
    // Where the cursor stood, shown or not (a field keeps it hidden when the
    // transfer has switched it off).
    bool cursor_seen(int r, int c) const {
        // Only the position is compared; the frame's visibility flag is left out on purpose.
        for (const auto& f : term.frames)
            if (f.cursor_row == r && f.cursor_col == c) return true;
        return false;
    }
    // When a text first stood at a place; -1: never.
    std::int64_t time_seen(int r, int c, const std::string& text) const {
        // Frames and their times are matched by index, so a test that clears one of the two lists
        // before calling this must clear the other as well. The first match gives the earliest
        // time.
        for (std::size_t i = 0; i < term.frames.size(); ++i)
            if (platform::row_text(term.frames[i], r, c, static_cast<int>(text.size())) == text)
                return term.frame_times[i];
        return -1;
    }
    // The transfer box's area is background again, as before the command.
    void expect_box_gone() const {
        // Covers columns 30 to 62 of rows 8 to 15.
        for (int r = 8; r <= 15; ++r)
            EXPECT_EQ(row(r, 30, 33), platform::row_text(before, r, 30, 33)) << "row " << r;
        // The current drawing colour has to be put back too, or whatever is written next would
        // come out in the box's colour.
        EXPECT_EQ(ui.screen.color, ui::parse_color({}, ui.schemes.NORMAL));
    }
    void use_help_file() {
        // The file must be in place before F_OPEN looks for it. A negative handle means it did not
        // open, and the assertion then leaves this helper before help is switched on.
        support::ScratchDir::install_help();
        ui.HELP_HANDL = ui.files.F_OPEN(ui::HELP_FILE);
        ASSERT_GE(ui.HELP_HANDL, 0);
        ui.HELP = true;
        ui::bind_help(ui);
    }

    // Answers are keyed by the total number of bytes received so far: 1 is the request, 17 the end
    // of the first 16-byte block, 129 the end of the image. Since the count runs on, tests that
    // loop over transfers with scripted answers make a fresh peer for each case.
    ScriptedPeer peer;
    platform::TextBuffer before;
};

// ---------------------------------------------------------------- Send

TEST_F(Radio, SendPutsRequestAndImageOnTheLineAndCompletes) {
    apptest::accept_send(peer);
    std::vector<std::string> bars;  // the bar each time a group has come in whole
    // n counts the request too, so the first group is complete at n = 9 and the last at n = 129,
    // which gives 16 samples. The n > 1 test keeps out the request itself, for which (n - 1) % 8
    // is also 0.
    peer.on_arrival = [&](std::size_t n) {
        if (n > 1 && (n - 1) % 8 == 0) bars.push_back(row(11, 38, 16));
    };
    // Starts out false so that the check at the end shows a Send does not count as saving the
    // image.
    session.SAVED = false;
    // Worked out before the command runs, because Send itself rewrites byte 8 of session.MAP.
    const core::Image sent = as_sent(session.MAP);
    go_and_answer();
    radio(SEND);

    EXPECT_EQ(peer.received(), std::string{REQUEST_SEND} + bytes_of(sent));
    EXPECT_EQ(session.MAP, sent);
    EXPECT_TRUE(seen(9, 37, "Send Data to Radio"));
    EXPECT_TRUE(seen(11, 34, COMPLETE));
    EXPECT_TRUE(seen(12, 34, "   Press any key...      "));
    EXPECT_TRUE(cursor_seen(12, 53));
    // Each cell is drawn as its group goes, in order.
    ASSERT_EQ(bars.size(), 16u);
    for (int g = 0; g < 16; ++g) EXPECT_EQ(bars[static_cast<std::size_t>(g)], bar(g + 1)) << "group " << g;
    EXPECT_EQ(ui.HELPIDX, "~DOWNLOAD");
    EXPECT_FALSE(session.SAVED);
    expect_box_gone();
}

// Measured at the peer's end by the arrival time of each byte, on the fake clock.
TEST_F(Radio, SendPausesAfterTheRequestAndBetweenTheGroupsOfEachBlock) {
    apptest::accept_send(peer);
    go_and_answer();
    radio(SEND);
    ASSERT_EQ(peer.arrivals().size(), 129u);
    const auto at = [&](std::size_t byte) { return peer.arrivals()[byte]; };  // 0: the request
    // The acknowledgement takes its answer time and a character, then the
    // pause. Within a block the pause stands between the two groups.
    EXPECT_GE(at(1) - at(0), apptest::PEER_ANSWER_MS + 2 * apptest::CHAR_MS + 100);
    for (std::size_t k = 0; k < 8; ++k) {
        // For k = 0 this is byte 9 and for k = 7 byte 121. The gap before it is the one inside the
        // block, where no acknowledgement is waited for, so any extra time there is the pause
        // alone.
        const std::size_t second = 1 + 16 * k + 8;  // first byte of the block's second group
        EXPECT_GE(at(second) - at(second - 1), 80) << "block " << k;  // 129 with the pause, 29 without
    }
}

// The image is made ready before the cable prompt is answered, so Esc leaves the new bytes in
// memory although nothing has gone out on the line.
TEST_F(Radio, SendMakesByteTwoAndTheChecksumReadyEvenWhenCancelled) {
    session.settings.PC_MULT = 1;
    session.MAP(core::B_CHECKSUM) = 0x55;  // stale
    term.keys({ESC});
    radio(SEND);
    EXPECT_EQ(peer.received(), "");
    EXPECT_EQ(session.MAP(core::B_CHANNELS), 14);
    EXPECT_EQ(session.MAP(core::B_CHECKSUM), core::CHECKSUM(session.MAP));
    EXPECT_FALSE(pc.screen.cursor_visible);
    expect_box_gone();
}

TEST_F(Radio, DualToneWithoutEncodeToneIsRefusedAndTheImageUntouched) {
    struct Case {
        bool dual;
        int encode_tone;  // byte 13
        bool refused;
    };
    // The refusal needs both conditions: the dual tone flag set and byte 13 zero. The other two
    // rows each lift one of them and reach the cable prompt instead.
    const Case cases[] = {{true, 0, true}, {true, 5, false}, {false, 0, false}};
    session.settings.PC_MULT = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dual " << c.dual << " tone " << c.encode_tone);
        // seen() and the tone check look at everything recorded, so what the case before left must
        // go first.
        term.frames.clear();
        term.tones.clear();
        session.MAP = core::DEFAULT_IMAGE(session.run);
        // Only bit 0x40 is added; the default image's other flags in this byte stay as they are.
        session.MAP(core::B_FLAGS_B) = static_cast<std::uint8_t>(session.MAP(core::B_FLAGS_B) | (c.dual ? 0x40 : 0));
        session.MAP(13) = static_cast<std::uint8_t>(c.encode_tone);
        // A stale checksum shows whether the image was touched: a refused Send must leave 0x55
        // standing, since the check comes before byte 8 is refreshed.
        session.MAP(core::B_CHECKSUM) = 0x55;
        ui.HELPIDX = "~NONE";
        const core::Image was = session.MAP;
        box_key(ESC);  // the warning's key, or the prompt's Esc
        radio(SEND);
        EXPECT_EQ(seen(9, 33, "Dual Tone Decode enabled"), c.refused);
        EXPECT_EQ(seen(9, 37, "Send Data to Radio"), !c.refused);
        // The checks below hold for the refusal only. A Send that gets as far as the prompt has
        // already refreshed the checksum, so its image no longer equals the copy.
        if (!c.refused) continue;
        for (const auto& [r, text] : std::vector<std::pair<int, std::string>>{{10, "and no PL encode programmed"},
                                                                              {11, "Please program encode tone"},
                                                                              {12, "or disable Dual Tone Det!"},
                                                                              {13, "Press any key..."}})
            EXPECT_TRUE(seen(r, 33, text)) << text;
        // Exactly one beep is expected, its length given in timer ticks and turned into
        // milliseconds.
        EXPECT_EQ(term.tones, (std::vector<std::pair<int, int>>{{1000, static_cast<int>(platform::ticks_to_ms(5))}}));
        EXPECT_EQ(session.MAP, was);
        EXPECT_EQ(ui.HELPIDX, "~NONE");
        EXPECT_FALSE(pc.screen.cursor_visible);
        expect_box_gone();
    }
    // Holds over all three cases: one is refused before the prompt, and the other two are
    // cancelled at it.
    EXPECT_EQ(peer.received(), "");
}

// The keys and clicks of the cable prompt, for both directions.
TEST_F(Radio, CablePromptGoesOnForAnyKeyButEscAndDropsKeysTypedAhead) {
    struct Case {
        const char* name;
        int choice;
        std::function<void(platform::Headless&, platform::Machine&)> input;
        bool goes_on;
    };
    const Case cases[] = {
        {"Esc", SEND, [](platform::Headless& term, platform::Machine&) { term.key(ESC); }, false},
        {"right button", SEND, [](platform::Headless& term, platform::Machine&) { term.click(5, 5, platform::BUTTON_RIGHT); }, false},
        {"Enter typed ahead, then Esc", SEND,
         [](platform::Headless& term, platform::Machine& pc) {
             // Put straight into the keyboard buffer, so it is waiting before the prompt opens. If
             // the prompt did not drop it, it would count as the answer and the request would go
             // out.
             pc.keyboard.push(ENTER);
             term.key(ESC);
         },
         false},
        {"Esc on Receive", RECEIVE, [](platform::Headless& term, platform::Machine&) { term.key(ESC); }, false},
        {"a letter", SEND, [](platform::Headless& term, platform::Machine&) { term.text("x"); }, true},
        {"left button", SEND, [](platform::Headless& term, platform::Machine&) { term.click(20, 70); }, true},
        {"Enter on Receive", RECEIVE, [](platform::Headless& term, platform::Machine&) { term.key(ENTER); }, true},
    };
    // The prompt sets its own mouse zones while it stands, and these must be back afterwards
    // whichever way it ends.
    ui.mouse.MT_SET('Q', 1, 3, 3, 3, 3);  // the caller's zones
    const auto zones = ui.mouse.zones();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One peer serves all the cases, so only the bytes that came after this point belong to
        // the current one.
        const std::size_t sent_before = peer.received().size();
        const core::Image map = session.MAP;
        const core::RunSettings run = session.run;
        c.input(term, pc);
        if (c.goes_on) box_key();  // the not-responding box: the peer says nothing
        radio(c.choice);
        const std::string sent = peer.received().substr(sent_before);
        EXPECT_EQ(sent, c.goes_on ? std::string{c.choice == SEND ? REQUEST_SEND : REQUEST_RECEIVE} : "");
        EXPECT_EQ(ui.mouse.zones(), zones);
        EXPECT_EQ(session.MAP, map);  // this image's byte 8 already holds its checksum
        EXPECT_EQ(session.run, run);
        // A key left over would be taken by the next case's prompt, so each case must use up
        // exactly what it scripted.
        EXPECT_TRUE(term.script_done());
        expect_box_gone();
    }
}

TEST_F(Radio, HelpAtTheCablePromptShowsTheTopicAndWaitsAgain) {
    use_help_file();
    struct Case {
        int choice;
        bool click;  // the title bar's help hint instead of F1
        const char* heading;
    };
    const Case cases[] = {{SEND, false, "SEND DATA TO RADIO"}, {SEND, true, "SEND DATA TO RADIO"},
                          {RECEIVE, false, "READ DATA FROM RADIO"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // The first two cases look for the same heading; with the old frames kept, the second
        // would pass on the first one's help page.
        term.frames.clear();
        if (c.click)
            term.click(0, 75);
        else
            term.key(F1);
        // The first Esc only closes the help page. The prompt must then still be waiting, and the
        // second Esc cancels it, so no request goes out.
        term.keys({ESC, ESC});  // the viewer, then the prompt
        radio(c.choice);
        EXPECT_TRUE(seen(9, 20, c.heading));
        EXPECT_EQ(peer.received(), "");
        EXPECT_TRUE(term.script_done());
    }
}

struct SendCase {
    const char* name;
    std::function<void(core::Image&)> prepare;
    std::function<void(ScriptedPeer&)> script;
    // A pointer, so the table stores only the address and the text is read when the test runs.
    const std::string* box;
    const char* help;
    // Counts the request as well: 1 when the request fails, 17 after one block, 49 after three,
    // 129 for the whole image.
    std::size_t bytes_sent;
    // Column where the cursor waits in the box. The test reads 0 as column 53.
    int field_col;  // 0: the completion box
};

std::string checksum_answer(const std::string& received) {
    // Works on what really arrived: the request byte is dropped and the checksum taken over the
    // 128 image bytes after it, so the answer fits whatever a case has put in the image.
    return std::string(1, static_cast<char>(core::CHECKSUM(apptest::image_of(received.substr(1)))));
}

// Most rows start from accept_send's regular answers and then script one count again, which
// replaces the answer at that point. In the answer at 129 the first byte acknowledges the last
// block, the second closes the transfer and the third is the checksum.
const SendCase SEND_CASES[] = {
    {"echo of every byte answered", [](core::Image&) {}, [](ScriptedPeer& p) { apptest::accept_send(p, true); },
     &COMPLETE, "~DOWNLOAD", 129, 0},
    {"echo of the request only", [](core::Image&) {},
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         p.on(1, std::string{REQUEST_SEND, ACK});
     },
     &COMPLETE, "~DOWNLOAD", 129, 0},
    {"block ending in 6, echoed", [](core::Image& m) { m(16) = 6; },
     [](ScriptedPeer& p) { apptest::accept_send(p, true); }, &COMPLETE, "~DOWNLOAD", 129, 0},
    // Its acknowledgement reads as the echo; nothing follows it.
    {"block ending in 6, not echoed", [](core::Image& m) { m(16) = 6; },
     [](ScriptedPeer& p) { apptest::accept_send(p); }, &TIMEOUT, "~TIMEOUT", 17, 53},
    {"closing byte equal to byte 128", [](core::Image& m) { m(128) = 'Z'; },
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         // Taken for an echo: the byte after it is skipped too, then the checksum.
         p.on(129, [](const std::string& r) { return std::string{ACK, 'Z', 'X'} + checksum_answer(r); });
     },
     &COMPLETE, "~DOWNLOAD", 129, 0},
    {"wrong checksum", [](core::Image&) {},
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         p.on(129, [](const std::string& r) {
             // One more than the right value is wrong for every checksum, also when it wraps from
             // 0xFF to 0.
             return std::string{ACK, ACK} + static_cast<char>(checksum_answer(r)[0] + 1);
         });
     },
     &CHECKSUM_ERROR, "~CHECKSUM", 129, 53},
    {"no checksum", [](core::Image&) {},
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         // The image has gone out whole by now, so a missing checksum ends in the checksum box and
         // not in the time-out box.
         p.on(129, std::string{ACK, ACK});
     },
     &CHECKSUM_ERROR, "~CHECKSUM", 129, 53},
    {"block 3 not acknowledged", [](core::Image&) {},
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         // 1 + 3 * 16 = 49, the count at the end of the third block. The empty answer leaves that
         // block without its acknowledgement, and the fourth is not sent.
         p.on(1 + 3 * 16, "");
     },
     &TIMEOUT, "~TIMEOUT", 49, 53},
    {"block answered with another byte", [](core::Image&) {},
     [](ScriptedPeer& p) {
         apptest::accept_send(p);
         // A wrong byte in place of the acknowledgement ends the Send just as silence does: 17
         // bytes out and the time-out box.
         p.on(17, std::string{NAK});
     },
     &TIMEOUT, "~TIMEOUT", 17, 53},
    {"request refused", [](core::Image&) {}, [](ScriptedPeer& p) { p.on(1, std::string{NAK}); }, &NOT_RESPONDING,
     "~!RESPONSE", 1, 50},
    {"silent", [](core::Image&) {}, [](ScriptedPeer&) {}, &NOT_RESPONDING, "~!RESPONSE", 1, 50},
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// SendCase.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

// Every row runs as a test of its own with a new fixture, so the peer's byte count starts from
// zero each time.
class SendOutcome : public Radio, public testing::WithParamInterface<SendCase> {};

TEST_P(SendOutcome, EndsWithItsBox) {
    const SendCase& c = GetParam();
    c.prepare(session.MAP);
    c.script(peer);
    // Comes after prepare(), so that the checksum covers the bytes the case has changed.
    const core::Image sent = as_sent(session.MAP);
    go_and_answer();
    radio(SEND);
    // Cutting the full transmission to length checks both the bytes and the place where the Send
    // stopped.
    EXPECT_EQ(peer.received(), (std::string{REQUEST_SEND} + bytes_of(sent)).substr(0, c.bytes_sent));
    EXPECT_TRUE(seen(11, 34, *c.box));
    EXPECT_EQ(ui.HELPIDX, c.help);
    EXPECT_TRUE(cursor_seen(12, c.field_col ? c.field_col : 53));
    EXPECT_EQ(session.MAP, sent);
    EXPECT_TRUE(term.script_done());
    expect_box_gone();
}

INSTANTIATE_TEST_SUITE_P(Cases, SendOutcome, testing::ValuesIn(SEND_CASES), case_name<SendCase>);

TEST_F(Radio, HelpInAnOutcomeBoxShowsItsTopic) {
    use_help_file();
    // The request is accepted, so the command gets past the not-responding box and stops at the
    // first block with the time-out box.
    peer.on(1, std::string{ACK});  // then no block is acknowledged
    term.key(ENTER);
    box_key(F1);
    // Esc closes the help page and Enter the outcome box, which must be waiting again after the
    // help.
    term.keys({ESC, ENTER});
    radio(SEND);
    EXPECT_TRUE(seen(11, 34, TIMEOUT));
    EXPECT_TRUE(seen(9, 20, "QBT-610 TIMEOUT"));
    EXPECT_TRUE(term.script_done());
}

TEST_F(Radio, WithoutAnOpenPortTheRepeaterDoesNotRespondAtOnce) {
    // Must stand before the port is opened and stay in force while the test runs.
    const support::EnvAt missing{"QBT610_COM1", "/nonexistent/qbt610-com1"};
    ASSERT_LT(core::open_port(session), 0);
    // box_key() would not do here: its 100 seconds would hide whether the box comes at once.
    term.keys({ENTER, ENTER});  // nothing waits between the two
    const std::int64_t t0 = term.monotonic_ms();
    radio(SEND);
    EXPECT_TRUE(seen(11, 34, NOT_RESPONDING));
    EXPECT_LT(term.monotonic_ms() - t0, 1000);
}

// ---------------------------------------------------------------- diagnostic display

TEST_F(Radio, AnswersShowOnRowTwentyFourOnlyWithDebug) {
    struct Case {
        bool debug;
        int choice;
        std::function<void(ScriptedPeer&)> script;
        std::string last;  // columns 70 to 74 at the end; empty: row 24 never touched
        std::vector<std::string> along;  // shown on the way
        // Which of the scheme's colours the answer is expected in; a pointer to member, looked up
        // in the standard scheme when the case is checked.
        std::string_view ui::Schemes::*colour;
    };
    const core::Image sent = as_sent(session.MAP);
    char code[4];
    std::snprintf(code, sizeof code, "%3d", sent(8));
    // Five columns: the byte as a character, a space, and its value right-aligned in three places.
    // An acknowledgement gives character 6, three spaces and the digit 6.
    const std::string checksum = std::string(1, static_cast<char>(sent(8))) + " " + code;
    const core::Image radio_image = sent;
    const Case cases[] = {
        {true, SEND, [](ScriptedPeer& p) { apptest::accept_send(p, true); }, checksum, {"\x06   6"},
         &ui::Schemes::SPECIAL6},
        {true, SEND, [](ScriptedPeer&) {}, "   0 ", {}, &ui::Schemes::SPECIAL6},
        {true, RECEIVE, [&](ScriptedPeer& p) { p.on(1, std::string{REQUEST_RECEIVE, ACK} + bytes_of(radio_image)); },
         "\x06   6", {}, &ui::Schemes::SPECIAL4},
        {false, SEND, [](ScriptedPeer& p) { apptest::accept_send(p, true); }, "", {}, &ui::Schemes::NORMAL},
        {false, RECEIVE, [](ScriptedPeer&) {}, "", {}, &ui::Schemes::NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "debug " << c.debug << " choice " << c.choice << " last " << c.last);
        ScriptedPeer fresh;
        term.peer = &fresh;
        open_port(fresh.path());
        c.script(fresh);
        session.DEBUG = c.debug;
        session.MAP = sent;
        ui.windows.PAINT(screens::title_bar(ui, session));
        term.frames.clear();
        go_and_answer();
        radio(c.choice);
        if (c.last.empty()) {
            // Every frame is checked, not just the last, so an answer that showed briefly and was
            // wiped would be caught too.
            for (const auto& f : term.frames) EXPECT_EQ(platform::row_text(f, 24), platform::row_text(before, 24));
            continue;
        }
        EXPECT_EQ(row(24, 70, 5), c.last);
        EXPECT_EQ(attr(24, 70), standard(c.colour));
        // A last text that ends in a space did not reach column 74: "   0 " fills columns 70 to 73
        // and leaves the last in the normal colour.
        EXPECT_EQ(attr(24, 74), standard(c.last.back() == ' ' ? &ui::Schemes::NORMAL : c.colour));
        EXPECT_EQ(row(24, 0, 70), platform::row_text(before, 24, 0, 70));
        for (const std::string& s : c.along) EXPECT_TRUE(seen(24, 70, s)) << s;
    }
}

// ---------------------------------------------------------------- Receive

struct ReceiveCase {
    const char* name;
    // A function, so that the image is fetched when the test runs and not while the table is being
    // set up.
    std::function<core::Image()> image;  // what the repeater holds
    bool echo;
    // The saved flag before the Receive, and also after it, since the command leaves it alone.
    bool saved;
    const std::string* box;
    const char* help;
    core::RunSettings run;  // VHF, EHM, FIRST_IF afterwards
};

const ReceiveCase RECEIVE_CASES[] = {
    {"VHF at 48 MHz", [] { return data_image("vhf_if48.qb6"); }, false, true, &COMPLETE, "~UPLOAD",
     {core::Band::VHF, false, 48, false}},
    {"request echoed", [] { return data_image("uhf_default.qb6"); }, true, true, &COMPLETE, "~UPLOAD",
     {core::Band::UHF, false, 45, false}},
    // Taken all the same, and the band read from it.
    {"800 with a bad checksum",
     [] {
         core::Image m = data_image("800_default.qb6");
         // Flipping some bits gives a wrong checksum whatever the right one was.
         m(core::B_CHECKSUM) ^= 0x5A;
         return m;
     },
     false, true, &CHECKSUM_ERROR, "~CHECKSUM", {core::Band::B800, false, 45, false}},
    // No question: the unsaved edits go, and the image counts as unsaved.
    {"over unsaved edits", [] { return data_image("uhf_if48.qb6"); }, false, false, &COMPLETE, "~UPLOAD",
     {core::Band::UHF, false, 48, false}},
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class ReceiveOutcome : public Radio, public testing::WithParamInterface<ReceiveCase> {};

TEST_P(ReceiveOutcome, TakesTheImageAndItsBand) {
    const ReceiveCase& c = GetParam();
    const core::Image held = c.image();
    // A count of 0 makes an empty string, so without echo the answer starts at the
    // acknowledgement. The image follows in the same answer with nothing more asked of the
    // program.
    peer.on(1, std::string(c.echo ? 1 : 0, REQUEST_RECEIVE) + ACK + bytes_of(held));
    // The start differs from every row's result in the band or in the first IF, so settings left
    // unchanged would fail.
    session.run = {core::Band::VHF, false, 45, false};
    session.MAP = data_image("vhf_default.qb6");
    ui.windows.PAINT(screens::title_bar(ui, session));
    session.SAVED = c.saved;
    go_and_answer();
    radio(RECEIVE);

    EXPECT_EQ(peer.received(), std::string{REQUEST_RECEIVE});
    EXPECT_EQ(session.MAP, held);
    EXPECT_EQ(session.run, c.run);
    EXPECT_EQ(session.SAVED, c.saved);
    EXPECT_TRUE(seen(9, 37, "Read Data from Radio"));
    EXPECT_TRUE(seen(11, 34, *c.box));
    EXPECT_EQ(ui.HELPIDX, c.help);
    // The last cell stands only until the box covers it.
    for (int g = 1; g < 16; ++g) EXPECT_TRUE(seen(11, 38, bar(g))) << "group " << g;
    // The title shows the first IF only when it is 48; at 45 the six columns are blank.
    EXPECT_EQ(row(0, 63, 6), c.run.FIRST_IF == 48 ? "48 MHz" : "      ");
    EXPECT_EQ(attr(0, 63), standard(&ui::Schemes::SPECIAL8));
    EXPECT_FALSE(pc.screen.cursor_visible);
    EXPECT_TRUE(term.script_done());
    expect_box_gone();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveOutcome, testing::ValuesIn(RECEIVE_CASES), case_name<ReceiveCase>);

// An image that does not come in whole is not taken: the one in memory, its
// band and the title stay, and the time-out box says why.
TEST_F(Radio, ReceiveOfAnIncompleteImageKeepsTheImageInMemory) {
    struct Case {
        int whole_groups;
        int short_bytes;  // of the group after them
    };
    // The image breaks off after 0, 44 and 127 bytes: nothing but the acknowledgement, a break
    // inside a group, and one byte short of whole.
    const Case cases[] = {{0, 0}, {5, 4}, {15, 7}};
    // From another band than the image in memory, so bytes or settings taken over by mistake would
    // show.
    const core::Image other = data_image("800_default.qb6");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.whole_groups << " groups and " << c.short_bytes << " bytes");
        ScriptedPeer fresh;
        term.peer = &fresh;
        open_port(fresh.path());
        fresh.on(1, std::string{ACK} + bytes_of(other).substr(0, 8 * c.whole_groups + c.short_bytes));
        session.run = {core::Band::VHF, false, 48, false};
        session.MAP = data_image("vhf_if48.qb6");
        ui.windows.PAINT(screens::title_bar(ui, session));
        const core::Image map = session.MAP;
        term.frames.clear();
        // Cleared together with the frames, because time_seen() matches the two by index.
        term.frame_times.clear();
        go_and_answer();
        const std::int64_t t0 = term.monotonic_ms();
        radio(RECEIVE);
        // It stops at the short group: one second after its last byte, not one for each group left.
        const std::int64_t box_at = time_seen(11, 34, TIMEOUT);
        ASSERT_GE(box_at, 0);
        // For {5, 4} the limit is 1100 ms plus 48 character times. Waiting a second for each of
        // the 11 groups not received whole would go far past it.
        EXPECT_LT(box_at - t0, 1000 + (8 * c.whole_groups + c.short_bytes + 4) * apptest::CHAR_MS + 100);
        EXPECT_TRUE(seen(12, 34, "   Press any key...      "));
        EXPECT_TRUE(cursor_seen(12, 53));
        EXPECT_EQ(ui.HELPIDX, "~TIMEOUT");
        EXPECT_TRUE(seen(11, 38, bar(c.whole_groups)));
        // A group that came in only in part draws no cell.
        EXPECT_FALSE(seen(11, 38, bar(c.whole_groups + 1)));
        EXPECT_EQ(session.MAP, map);
        EXPECT_EQ(session.run, (core::RunSettings{core::Band::VHF, false, 48, false}));
        EXPECT_EQ(row(0, 63, 6), "48 MHz");
        EXPECT_TRUE(term.script_done());
        expect_box_gone();
    }
}

// The peer has no script and stays silent, so after the request the command gives up with the
// image untouched.
TEST_F(Radio, ReceiveWithoutAnAnswerLeavesEverythingAsItWas) {
    const core::Image map = session.MAP;
    go_and_answer();
    radio(RECEIVE);
    EXPECT_EQ(peer.received(), std::string{REQUEST_RECEIVE});
    EXPECT_TRUE(seen(11, 34, NOT_RESPONDING));
    EXPECT_TRUE(cursor_seen(12, 50));
    EXPECT_EQ(ui.HELPIDX, "~!RESPONSE");
    EXPECT_EQ(session.MAP, map);
    expect_box_gone();
}

TEST_F(Radio, OtherChoicesDoNothing) {
    // Values on either side of the two valid choices. No key is scripted, as no prompt may open.
    for (int choice : {0, 4}) {
        radio(choice);
        EXPECT_EQ(pc.screen.cells, before.cells);
        EXPECT_EQ(peer.received(), "");
    }
}

}  // namespace
