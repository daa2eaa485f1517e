// A serial device server's stream is outside input: whatever it sends, and
// however the socket cuts it, the decoder must give the same line bytes and
// answers, keep no more than came, and answer only with whole negotiations.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "check.h"
#include "platform/telnet.h"

namespace {

namespace t = platform::telnet;
using fuzz::check;

bool whole_negotiations(const std::string& reply) {
    if (reply.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < reply.size(); i += 3) {
        const auto verb = static_cast<std::uint8_t>(reply[i + 1]);
        if (static_cast<std::uint8_t>(reply[i]) != t::IAC || verb < t::WILL || verb > t::DONT) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0 is the length of every piece the socket hands over, the rest the stream.
    if (size < 1) return 0;
    const std::size_t piece = data[0] % 16 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    t::Decoder whole_decoder;
    t::Decoded whole;
    whole_decoder.feed(stream, whole);

    t::Decoder cut_decoder;
    t::Decoded cut;
    for (std::size_t at = 0; at < stream.size(); at += piece)
        cut_decoder.feed(stream.subspan(at, std::min(piece, stream.size() - at)), cut);

    check(whole.data == cut.data, "the line's bytes do not depend on the cuts");
    check(whole.reply == cut.reply, "the answers do not depend on the cuts");
    check(whole.answers.size() == cut.answers.size(), "the server's answers do not depend on the cuts");
    for (std::size_t i = 0; i < whole.answers.size(); ++i) {
        check(whole.answers[i].value == cut.answers[i].value, "an answer's value does not depend on the cuts");
        check(whole.answers[i].at == cut.answers[i].at, "an answer's place does not depend on the cuts");
        check(whole.answers[i].at <= whole.data.size(), "an answer lies within the line's bytes");
    }
    check(whole.data.size() <= stream.size(), "no more line bytes than came");
    check(whole_negotiations(whole.reply), "the replies are whole negotiations");
    // Nothing we answer is larger than what asked for it.
    check(whole.reply.size() <= stream.size(), "the replies are bounded by the stream");
    // Escaping then decoding gives the bytes back.
    const std::string line(reinterpret_cast<const char*>(stream.data()), stream.size());
    const std::string wire = t::escaped(line);
    t::Decoder back;
    t::Decoded round;
    back.feed({reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size()}, round);
    check(round.data == line && round.answers.empty() && round.reply.empty(), "escaped bytes come back as they were");
    return 0;
}
