// Bytes from an xterm-like terminal turned into the program's key codes and
// mouse events. Pure: no terminal and no clock; the caller says when the
// escape delay has run out.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace platform {

// After an Esc this long with nothing following, it was the Esc key.
constexpr int ESCAPE_DELAY_MS = 25;

// One step over the front of the bytes: an event, bytes to drop (an unknown
// sequence, a character code page 437 lacks), or a sequence still unfinished.
struct DecodeStep {
    enum class What { Event, Skip, More };
    What what = What::More;
    std::size_t used = 0;
    InputEvent event{};
};
DecodeStep decode_one(std::string_view bytes);

class InputDecoder {
public:
    // Appends the events the bytes complete; an unfinished sequence is held.
    void feed(std::string_view bytes, std::vector<InputEvent>& out);
    // The escape delay passed: a held Esc is the Esc key, and what followed it
    // counts as typed on its own.
    void expire(std::vector<InputEvent>& out);
    bool pending() const { return !held_.empty(); }

private:
    // The rest of a sequence dropped as line noise before its final byte came.
    enum class Noise { None, Sequence, SgrMouse };

    void drain(std::vector<InputEvent>& out);
    // Whether the byte still belongs to the noise; its final byte does, and ends it.
    bool noise_takes(char byte);
    std::string held_;
    Noise noise_ = Noise::None;
};

}  // namespace platform
