// Whatever a terminal or the line noise on it sends, the decoder must turn it
// into key codes the program knows and mouse cells on or beyond the grid,
// never hold more than one unfinished sequence, and give the same events
// however the bytes are split over reads.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check.h"
#include "platform/input_decoder.h"

namespace {

using fuzz::check;
using platform::DecodeStep;
using platform::InputEvent;

constexpr std::size_t MAX_HELD = 32;  // the longest sequence the decoder waits on

bool known_key(int code) {
    return (code >= 1 && code <= 255) || (code >= -9 && code <= -1) || code == 271;
}

bool known_button(int b, bool release) {
    return b == platform::BUTTON_LEFT || b == platform::BUTTON_RIGHT || b == platform::BUTTON_MIDDLE ||
           (release && b == 0);
}

void check_event(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Key: check(known_key(e.key), "a key the program knows"); return;
    case InputEvent::Type::MousePress: check(known_button(e.button, false), "a button pressed"); break;
    case InputEvent::Type::MouseRelease: check(known_button(e.button, true), "a button let go"); break;
    case InputEvent::Type::MouseMove: break;
    }
    check(e.row >= 0 && e.col >= 0, "a cell on the grid or beyond its end");
}

bool same(const InputEvent& a, const InputEvent& b) {
    return a.type == b.type && a.key == b.key && a.row == b.row && a.col == b.col && a.button == b.button;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the read sizes; the rest is what the terminal sent.
    unsigned seed = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // One step anywhere in the stream: it consumes what it says, or waits
    // only on a sequence short enough to be one.
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const std::string_view rest = bytes.substr(pos);
        const DecodeStep step = platform::decode_one(rest);
        if (step.what == DecodeStep::What::More) {
            check(step.used == 0 && rest.size() <= MAX_HELD, "only a short sequence is waited on");
        } else {
            check(step.used >= 1 && step.used <= rest.size(), "a step consumes what it has");
            if (step.what == DecodeStep::What::Event) check_event(step.event);
        }
    }

    std::vector<InputEvent> whole;
    platform::InputDecoder at_once;
    at_once.feed(bytes, whole);
    at_once.expire(whole);
    check(!at_once.pending(), "nothing held after the delay");
    for (const InputEvent& e : whole) check_event(e);

    std::vector<InputEvent> split;
    platform::InputDecoder in_reads;
    for (std::size_t pos = 0; pos < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t n = 1 + (seed >> 16) % 7;
        in_reads.feed(bytes.substr(pos, n), split);
        pos += n;
    }
    in_reads.expire(split);
    check(!in_reads.pending(), "nothing held after the delay");
    check(split.size() == whole.size(), "as many events in reads as at once");
    for (std::size_t i = 0; i < whole.size(); ++i)
        check(same(split[i], whole[i]), "the same events in reads as at once");
    return 0;
}
