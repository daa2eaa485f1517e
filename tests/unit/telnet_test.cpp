// The telnet side of a serial device server, on byte fixtures: what reaches
// the exchange, what we answer, what the server's answers say.
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/byte_string.h"

namespace {

namespace t = platform::telnet;

using support::bytes;

// Feeds the pieces in turn to one decoder and gathers the results in one Decoded, so a sequence
// split between two pieces has to be carried over inside the decoder. The caller owns the decoder
// and can ask it about the negotiation afterwards.
t::Decoded fed(const std::vector<std::string>& pieces, t::Decoder& d) {
    t::Decoded out;
    for (const std::string& p : pieces)
        d.feed({reinterpret_cast<const std::uint8_t*>(p.data()), p.size()}, out);
    return out;
}

TEST(Telnet, OnlyTheLinesBytesReachTheExchangeInAnyCut) {
    // A banner, negotiation, a doubled IAC, a modem-state notice, 0D 00, an
    // answer whose value holds a doubled IAC, and a NOP: only data is kept.
    const std::string stream = "hi" + bytes({255, 253, 44, 255, 251, 0, 255, 255, 0x0d, 0x00}) +
                               bytes({255, 250, 44, 107, 0x30, 255, 240}) +
                               bytes({255, 250, 44, 101, 0, 0, 1, 255, 255, 255, 240, 255, 241, 7});
    // The doubled 255 comes out once, and the zero after 0x0d is kept as data.
    const std::string data = "hi" + bytes({255, 0x0d, 0x00, 7});
    // Both ends are included, so the first or the second piece may be empty, and the cut also
    // falls inside each IAC sequence.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        t::Decoder d;
        const t::Decoded out = fed({stream.substr(0, cut), stream.substr(cut)}, d);
        EXPECT_EQ(out.data, data) << "cut at " << cut;
        // This stops the test before the answers are indexed below.
        ASSERT_EQ(out.answers.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(out.answers[0].command, 107);
        EXPECT_EQ(out.answers[1].command, 101);
        EXPECT_EQ(out.answers[1].value, (std::vector<std::uint8_t>{0, 0, 1, 255}));
        // The position counts bytes of decoded data, not of the raw stream: 2 + 1 + 2 = 5.
        EXPECT_EQ(out.answers[1].at, 5u);  // after "hi", the 0xFF and 0D 00
        EXPECT_TRUE(d.com_port_agreed());
        EXPECT_EQ(out.reply, "") << "what we asked for is not answered again";
    }
}

TEST(Telnet, NegotiationIsAnsweredOnceAndOnlyOnChange) {
    struct Case {
        const char* what;
        std::string in;
        std::string reply;
    };
    // Each input goes to a fresh decoder, as what has been agreed is remembered there. The
    // repeated requests show this: the second one draws no reply because nothing changed.
    const Case cases[] = {
        {"echo refused once", bytes({255, 251, 1, 255, 251, 1}), bytes({255, 254, 1})},
        {"terminal type refused once", bytes({255, 253, 24, 255, 253, 24}), bytes({255, 252, 24})},
        {"suppress go-ahead taken", bytes({255, 251, 3}), bytes({255, 253, 3})},
        {"binary asked for, agreed: quiet", bytes({255, 253, 0, 255, 251, 0}), ""},
        {"binary taken back", bytes({255, 253, 0, 255, 254, 0}), bytes({255, 252, 0})},
        {"refusal of what we asked: quiet", bytes({255, 254, 44}), ""},
    };
    for (const Case& c : cases) {
        t::Decoder d;
        EXPECT_EQ(fed({c.in}, d).reply, c.reply) << c.what;
    }
    t::Decoder refused;
    fed({bytes({255, 252, 44})}, refused);
    EXPECT_FALSE(refused.com_port_agreed());
}

TEST(Telnet, BrokenAndOverlongSubnegotiationsEndWithoutHarm) {
    t::Decoder d;
    // The value is far longer than a normal answer but is properly closed by IAC SE.
    std::string longer = bytes({255, 250, 44, 112});
    longer += std::string(200, 'x');
    longer += bytes({255, 240});
    // IAC then neither IAC nor SE ends a broken one; data goes on after it.
    const t::Decoded out = fed({longer, bytes({255, 250, 44, 112, 1, 255, 1}), "ok"}, d);
    EXPECT_EQ(out.data, "ok");
    // Both subnegotiations carry command 112, yet one answer comes out, and neither puts a byte
    // into the data.
    ASSERT_EQ(out.answers.size(), 1u);
    EXPECT_EQ(out.answers[0].command, 112);
}

TEST(Telnet, CommandsDoubleIacInTheirValues) {
    // Only 255 is doubled; 0x0d and 0 pass unchanged.
    EXPECT_EQ(t::escaped(bytes({1, 255, 0x0d, 0, 255})), bytes({1, 255, 255, 0x0d, 0, 255, 255}));
    const std::uint8_t v[] = {0, 0, 0xff, 0x2c};
    EXPECT_EQ(t::command(t::SET_BAUDRATE, v), bytes({255, 250, 44, 1, 0, 0, 255, 255, 0x2c, 255, 240}));
    // The rate goes out as four bytes, high byte first: 300 is 1 * 256 + 44, hence 0, 0, 1, 44.
    // That last 44 is a value, while the one after 250 is the option. Parity 'N' is sent as 1.
    EXPECT_EQ(t::line_setup(300, 8, 'N', 1), bytes({255, 250, 44, 1, 0, 0, 1, 44, 255, 240,  //
                                                     255, 250, 44, 2, 8, 255, 240,           //
                                                     255, 250, 44, 3, 1, 255, 240,           //
                                                     255, 250, 44, 4, 1, 255, 240}));
    // These are the requests the decoder counts as already made, which is why the server's
    // agreement to them gets no reply in the tests above.
    EXPECT_EQ(t::opening(), bytes({255, 251, 0, 255, 253, 0, 255, 251, 44}));
}

}  // namespace
