/*
 * Translates colour strings into attribute bytes and picks the schemes and frame characters.
 * parse_color splits a string at its commas and hands each part to parse_part, whose nullopt means
 * that the current setting stays.
 */
#include "ui/colors.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/letters.h"

namespace ui {

namespace {

// One "fore/back" part as an attribute; nullopt when the part is left out.
std::optional<std::uint8_t> parse_part(std::string_view part) {
    // Letters add up as bits, blue 1, green 2 and red 4. "W+/B" has foreground 7, bright 8 and
    // background 1, which makes 1 * 16 + 7 + 8 = 31.
    int side[2] = {0, 0};  // foreground, background
    int on = 0;
    int extra = 0;         // bright and blink: always on the foreground
    bool inverse = false, invisible = false, underline = false, given = false;
    for (char raw : part) {
        const char ch = platform::upper(raw);
        switch (ch) {
        case '/': on = 1; break;
        case 'N': break;
        case 'B': side[on] += 1; break;
        case 'G': side[on] += 2; break;
        case 'R': side[on] += 4; break;
        case 'W': side[on] += 7; break;
        case '+': extra |= 0x08; break;
        case '*': extra |= 0x80; break;
        case 'I': inverse = true; break;
        case 'X': invisible = true; break;
        case 'U': underline = true; break;
        // Skips the mark below, so a part of blanks alone counts as left out, while "N" counts as
        // black.
        default: continue;  // blanks and anything unknown
        }
        given = true;
    }
    if (!given) return std::nullopt;
    // The mask keeps repeated letters from spilling into the neighbouring bits.
    int fore = side[0] & 7;
    int back = side[1] & 7;
    if (underline) fore = 1;
    // Later tests win: inverse replaces underline, and invisible replaces both. Bright and blink
    // are still added.
    if (inverse) fore = 0, back = 7;
    if (invisible) fore = 0, back = 0;
    return static_cast<std::uint8_t>(back * 16 + fore + extra);
}

}  // namespace

native::ColorSet parse_color(const native::ColorSet& current, std::string_view text) {
    if (text.empty()) return native::ColorSet{};
    std::uint8_t native::ColorSet::*const parts[] = {
        &native::ColorSet::standard, &native::ColorSet::enhanced, &native::ColorSet::border,
        &native::ColorSet::background, &native::ColorSet::unselected};
    native::ColorSet out = current;
    bool enhanced = false, unselected = false;
    std::size_t index = 0;
    for (std::size_t start = 0; index < std::size(parts); ++index) {
        std::size_t comma = text.find(',', start);
        // Without a comma the length is huge and substr cuts it at the end of the text.
        std::optional<std::uint8_t> value = parse_part(text.substr(start, comma - start));
        if (value) {
            out.*parts[index] = *value;
            enhanced |= index == 1;
            unselected |= index == 4;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // "W/N,N/W" therefore gives unselected the value 112 as well.
    if (enhanced && !unselected) out.unselected = out.enhanced;
    return out;
}

Schemes Schemes::chosen(bool color) {
    Schemes s;
    // A scheme without a row would stay empty, which parse_color takes as the console's default.
    for (const SchemeValues& row : SCHEME_VALUES) s.*row.scheme = color ? row.color : row.monochrome;
    return s;
}

FrameSets FrameSets::make() {
    return {platform::cp437("┌─┐│┘─└│"), platform::cp437("╔═╗║╝═╚║")};
}

}  // namespace ui
