/*
 * Feeds raw terminal bytes to InputDecoder and compares the key and mouse events that come out.
 * One table of key cases and one of mouse cases are each run in a single read and again split
 * between reads, because the decoder holds an unfinished sequence from one feed to the next.
 * expire plays the part of the delay running out: bytes still held are then settled, so that a
 * lone ESC becomes key 27. Both calls append to the caller's vector, and a fresh decoder per input
 * keeps held bytes of one case out of the next.
 */
#include "platform/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Type = InputEvent::Type;

std::vector<InputEvent> decode(const std::string& bytes, bool then_expire = true) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.feed(bytes, out);
    // Without this an ESC at the end of the input would stay held and be absent from the result.
    if (then_expire) d.expire(out);
    return out;
}

// Reduces events to their key codes. An event of another type fails the test but does not stop it,
// so the comparison that follows still runs.
std::vector<int> keys_of(const std::vector<InputEvent>& events) {
    std::vector<int> keys;
    for (const auto& e : events) {
        EXPECT_EQ(e.type, Type::Key);
        keys.push_back(e.key);
    }
    return keys;
}

struct KeyCase {
    const char* name;
    // A std::string and not a C string, because the NUL case has to carry a zero byte.
    std::string bytes;
    std::vector<int> keys;  // empty: the bytes make no key
};

// What xterm, tmux, rxvt and the Linux console send, and the program's codes.
const std::vector<KeyCase> KEY_CASES = {
    {"Enter", "\r", {13}},
    {"Up", "\x1b[A", {5}},
    {"Up, application mode", "\x1bOA", {5}},
    {"Down", "\x1b[B", {24}},
    {"Right", "\x1b[C", {4}},
    {"Left", "\x1b[D", {19}},
    {"Shift-Left acts as Left", "\x1b[1;2D", {19}},
    {"Ctrl-Left", "\x1b[1;5D", {26}},
    {"Ctrl-Right", "\x1b[1;5C", {2}},
    {"Ctrl-Shift-Left", "\x1b[1;6D", {26}},
    {"Ctrl-Left, rxvt", "\x1bOd", {26}},
    {"Ctrl-Right, rxvt", "\x1bOc", {2}},
    {"Ctrl-Up has no code", "\x1b[1;5A", {}},
    {"Alt-Left has no code", "\x1b[1;3D", {}},
    {"Home", "\x1b[H", {1}},
    {"Home, application mode", "\x1bOH", {1}},
    {"Home, tmux and console", "\x1b[1~", {1}},
    {"Home, rxvt", "\x1b[7~", {1}},
    {"End", "\x1b[F", {6}},
    {"End, application mode", "\x1bOF", {6}},
    {"End, tmux and console", "\x1b[4~", {6}},
    {"End, rxvt", "\x1b[8~", {6}},
    {"Ctrl-Home", "\x1b[1;5H", {29}},
    {"Ctrl-End", "\x1b[1;5F", {23}},
    {"Ctrl-Home, rxvt", "\x1b[7^", {29}},
    {"Ctrl-End, rxvt", "\x1b[8^", {23}},
    {"PgUp", "\x1b[5~", {18}},
    {"PgDn", "\x1b[6~", {3}},
    {"Ctrl-PgUp", "\x1b[5;5~", {31}},
    {"Ctrl-PgDn", "\x1b[6;5~", {30}},
    {"Ctrl-PgUp, rxvt", "\x1b[5^", {31}},
    {"Ins", "\x1b[2~", {22}},
    {"Del", "\x1b[3~", {7}},
    {"Ctrl-Del has no code", "\x1b[3;5~", {}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as Ctrl-H", "\x08", {8}},
    {"Tab", "\t", {9}},
    {"Shift-Tab", "\x1b[Z", {271}},
    {"F1", "\x1bOP", {28}},
    {"F1, old xterm", "\x1b[11~", {28}},
    {"F1, Linux console", "\x1b[[A", {28}},
    {"F2", "\x1bOQ", {-1}},
    {"F3", "\x1bOR", {-2}},
    {"F4", "\x1bOS", {-3}},
    {"F5", "\x1b[15~", {-4}},
    {"F5, Linux console", "\x1b[[E", {-4}},
    {"F6", "\x1b[17~", {-5}},
    {"F7", "\x1b[18~", {-6}},
    {"F8", "\x1b[19~", {-7}},
    {"F9", "\x1b[20~", {-8}},
    {"F10", "\x1b[21~", {-9}},
    {"F11 has no code", "\x1b[23~", {}},
    {"Shift-F1 has no code", "\x1b[1;2P", {}},
    {"Ctrl-F5 has no code", "\x1b[15;5~", {}},
    {"Ctrl-A", "\x01", {1}},
    {"Ctrl-C arrives as PgDn", "\x03", {3}},
    {"Ctrl-Q", "\x11", {17}},
    {"Ctrl-S arrives as Left", "\x13", {19}},
    {"Ctrl-W", "\x17", {23}},
    {"Ctrl-Z arrives as Ctrl-Left", "\x1a", {26}},
    {"NUL is no key", std::string(1, '\0'), {}},
    {"Ctrl-\\ would read as F1", "\x1c", {}},
    {"Ctrl-_ would read as Ctrl-PgUp", "\x1f", {}},
    {"printable", "a~ ", {97, 126, 32}},
    {"e acute typed", "\xc3\xa9", {130}},
    {"u umlaut typed", "\xc3\xbc", {129}},
    {"superscript two typed", "\xc2\xb2", {253}},
    {"medium shade typed", "\xe2\x96\x92", {177}},
    {"euro sign has no byte", "\xe2\x82\xac", {}},
    {"smiley must not become Ctrl-A", "\xe2\x98\xba", {}},
    {"emoji has no byte", "\xf0\x9f\x98\x80", {}},
    {"stray continuation byte", "\x80", {}},
    {"broken character, next byte kept", "\xc3(", {40}},
    {"several keys in one read", "ab\x1b[A\r", {97, 98, 5, 13}},
    {"Esc alone", "\x1b", {27}},
    {"Esc before a letter (Alt)", "\x1bx", {27, 120}},
    {"Esc Esc", "\x1b\x1b", {27, 27}},
    {"Esc before a sequence", "\x1b\x1b[A", {27, 5}},
    {"stalled sequence is Esc and typing", "\x1b[", {27, 91}},
    {"terminal answer is no key", "\x1b[?1;2c", {}},
    {"bracketed paste mark is no key", "\x1b[200~", {}},
    {"a number too long for any key", "\x1b[" + std::string(20, '9') + "~", {}},
};

TEST(InputDecoder, KeysAsTheTerminalSendsThem) {
    // In sequences such as ESC [ 1;5D the second number is 1 plus the modifiers held: Shift 1, Alt
    // 2, Ctrl 4. So 5 is Ctrl and 6 is Ctrl with Shift, which acts as Ctrl. Typed characters
    // arrive as UTF-8 and become code page 437 bytes: C3 A9 is e acute, byte 130. A character
    // without such a byte makes no key, and neither do control bytes whose number would be
    // mistaken for another key's code, such as 28 for F1.
    for (const auto& c : KEY_CASES) {
        EXPECT_EQ(keys_of(decode(c.bytes)), c.keys) << c.name;
    }
}

// Terminals may split a sequence between reads; the result must not change.
TEST(InputDecoder, KeysArrivingByteByByte) {
    for (const auto& c : KEY_CASES) {
        InputDecoder d;
        std::vector<InputEvent> out;
        for (char b : c.bytes) d.feed(std::string(1, b), out);
        // Called only after the last byte, as if the gaps between the bytes were shorter than the
        // delay. Calling it inside the loop would turn the ESC of each sequence into a key.
        d.expire(out);
        EXPECT_EQ(keys_of(out), c.keys) << c.name;
    }
}

TEST(InputDecoder, EscWaitsForTheDelayOnlyWhenAlone) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.feed("\x1b", out);
    EXPECT_TRUE(out.empty());
    // Nothing has been reported yet, so pending is what tells the caller that a byte is held and
    // the delay matters.
    EXPECT_TRUE(d.pending());
    d.feed("[1;5", out);  // the rest of Ctrl-Left within the delay
    EXPECT_TRUE(out.empty());
    d.feed("D", out);
    EXPECT_EQ(keys_of(out), std::vector<int>{26});
    EXPECT_FALSE(d.pending());

    out.clear();
    // The same decoder goes on from here, so this part also needs the finished sequence above to
    // have left nothing behind.
    d.feed("q\x1b", out);  // a key, then Esc that only the delay can tell
    EXPECT_EQ(keys_of(out), std::vector<int>{113});
    d.expire(out);
    EXPECT_EQ(keys_of(out), (std::vector<int>{113, 27}));
    EXPECT_FALSE(d.pending());
}

// A run-away sequence is dropped whole, and the held bytes stay bounded.
TEST(InputDecoder, LineNoiseIsDropped) {
    // However the run-away sequence falls into reads, none of it is typed.
    for (const std::string& noise : {"\x1b[" + std::string(40, '1') + "~x", "\x1b[<0;" + std::string(40, '0') + "1;1Mx"}) {
        // Only the x after the sequence is a key; its code is 120.
        EXPECT_EQ(keys_of(decode(noise)), std::vector<int>{120});
        InputDecoder d;
        std::vector<InputEvent> out;
        for (char b : noise) d.feed(std::string(1, b), out);
        d.expire(out);
        EXPECT_EQ(keys_of(out), std::vector<int>{120}) << "byte by byte";
    }
    InputDecoder d;
    std::vector<InputEvent> out;
    // Each ESC cuts off the unfinished report before it, and none of the pieces may come out as
    // typing.
    for (int i = 0; i < 1000; ++i) d.feed("\x1b[<0;", out);
    EXPECT_TRUE(out.empty());
    d.feed("\x1b[A", out);
    d.expire(out);
    EXPECT_EQ(keys_of(out).back(), 5);
}

struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
};

// Expected events count rows and columns from 0 and have key 0. A move names no button, even when
// one is held during a drag.
InputEvent press(int row, int col, int button) { return {Type::MousePress, 0, row, col, button}; }
InputEvent release(int row, int col, int button) { return {Type::MouseRelease, 0, row, col, button}; }
InputEvent move(int row, int col) { return {Type::MouseMove, 0, row, col, 0}; }

// Builds an X10 report from a cell counted from 0. Each value is sent as one byte with 32 added,
// and cells count from 1 on the wire, hence 33: column 10 becomes byte 43. Column 222 becomes 255,
// the highest byte, so cells further right can only be reported in the SGR form.
std::string x10(int code, int col, int row) {
    return std::string("\x1b[M") + static_cast<char>(code + 32) + static_cast<char>(col + 33) +
           static_cast<char>(row + 33);
}

// SGR reports give button, column and row as decimal numbers, with cells counted from 1: 0;11;6 is
// row 5, column 10. A final M is a press and m a release. In the button number 16 is Ctrl and is
// ignored, 32 marks motion and 64 the wheel. The column 4294967297 is 2^32 + 1 and would pass for
// column 1 if it wrapped in 32 bits. An X10 release has code 3 for any button, so its event
// carries button 0.
const std::vector<MouseCase> MOUSE_CASES = {
    {"SGR left press", "\x1b[<0;11;6M", {press(5, 10, BUTTON_LEFT)}},
    {"SGR left release names its button", "\x1b[<0;11;6m", {release(5, 10, BUTTON_LEFT)}},
    {"SGR right press at the origin", "\x1b[<2;1;1M", {press(0, 0, BUTTON_RIGHT)}},
    {"SGR middle press at the last cell", "\x1b[<1;80;25M", {press(24, 79, BUTTON_MIDDLE)}},
    {"SGR press with Ctrl held", "\x1b[<16;5;5M", {press(4, 4, BUTTON_LEFT)}},
    {"SGR drag", "\x1b[<32;12;6M", {move(5, 11)}},
    {"SGR motion without button", "\x1b[<35;12;6M", {move(5, 11)}},
    {"SGR beyond column 223", "\x1b[<0;300;6M", {press(5, 299, BUTTON_LEFT)}},
    {"SGR click in one read", "\x1b[<0;3;2M\x1b[<0;3;2m", {press(1, 2, BUTTON_LEFT), release(1, 2, BUTTON_LEFT)}},
    {"SGR coordinates past any screen are dropped", "\x1b[<0;4294967297;6M", {}},
    {"SGR wheel is dropped", "\x1b[<64;1;1M", {}},
    {"SGR with two numbers is dropped", "\x1b[<0;11M", {}},
    {"SGR cell 0 is dropped", "\x1b[<0;0;5M", {}},
    {"X10 left press", x10(0, 10, 5), {press(5, 10, BUTTON_LEFT)}},
    {"X10 right press", x10(2, 0, 0), {press(0, 0, BUTTON_RIGHT)}},
    {"X10 middle press at the last cell", x10(1, 79, 24), {press(24, 79, BUTTON_MIDDLE)}},
    {"X10 release lets go of all buttons", x10(3, 10, 5), {release(5, 10, 0)}},
    {"X10 drag", x10(32, 11, 5), {move(5, 11)}},
    {"X10 click in one read", x10(0, 4, 3) + x10(3, 4, 3), {press(3, 4, BUTTON_LEFT), release(3, 4, 0)}},
    {"X10 wheel is dropped", x10(64, 1, 1), {}},
    {"X10 off the grid is dropped", std::string("\x1b[M ") + '\x10' + '!', {}},
    {"mouse between keys", "a\x1b[<0;2;2Mb",
     {{Type::Key, 97, 0, 0, 0}, press(1, 1, BUTTON_LEFT), {Type::Key, 98, 0, 0, 0}}},
};

void expect_events(const std::vector<InputEvent>& got, const std::vector<InputEvent>& want, const char* name) {
    // An assertion, since the loop indexes both vectors by the size of got. It ends only this
    // function; the caller goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << name << " #" << i;
        EXPECT_EQ(got[i].key, want[i].key) << name << " #" << i;
        EXPECT_EQ(got[i].row, want[i].row) << name << " #" << i;
        EXPECT_EQ(got[i].col, want[i].col) << name << " #" << i;
        EXPECT_EQ(got[i].button, want[i].button) << name << " #" << i;
    }
}

TEST(InputDecoder, MouseReports) {
    for (const auto& c : MOUSE_CASES) expect_events(decode(c.bytes), c.events, c.name);
}

TEST(InputDecoder, MouseReportsSplitBetweenReads) {
    for (const auto& c : MOUSE_CASES) {
        // Tries each place where both parts have at least one byte, including cuts inside a number
        // and, for X10, between the raw coordinate bytes.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            InputDecoder d;
            std::vector<InputEvent> out;
            d.feed(c.bytes.substr(0, cut), out);
            d.feed(c.bytes.substr(cut), out);
            d.expire(out);
            expect_events(out, c.events, c.name);
        }
    }
}

// An X10 report carries raw bytes: an ESC among them is a coordinate, not a key.
TEST(InputDecoder, X10CoordinatesAreRawBytes) {
    // Read as typing, these two bytes would be Esc and Backspace. Inside the report they are
    // coordinates, and the report is dropped without leaving a key.
    std::string report = std::string("\x1b[M ") + '\x1b' + '\x7f';  // column 27 - 33 < 0: off the grid
    EXPECT_TRUE(decode(report).empty());
    // 0xE0 is 224, and 224 - 33 = 191. The byte must be taken as unsigned and not as the start of
    // a UTF-8 character; the "!" after it is 33, row 0.
    std::string high = std::string("\x1b[M ") + static_cast<char>(0xE0) + '!';  // column 191
    expect_events(decode(high), {press(0, 191, BUTTON_LEFT)}, "high byte");
}

}  // namespace
}  // namespace platform
