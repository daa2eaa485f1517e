// Colour strings, the program's colour schemes and its frame character sets.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "native/screen.h"

namespace ui {

// A colour string such as "N/BG,GR+/BG,N,N,W+/BG" applied on top of the current colour:
// parts left out keep their setting, an enhanced part without an unselected one sets
// both, and the empty string brings back the console's default.
native::ColorSet parse_color(const native::ColorSet& current, std::string_view text);

// Makes a colour string the console's current colour.
inline void set_color(native::Screen& screen, std::string_view text) {
    screen.color = parse_color(screen.color, text);
}

// The schemes in force, each a colour string.
struct Schemes {
    std::string_view NORMAL, SPECIAL1, SPECIAL3, SPECIAL4, SPECIAL5, SPECIAL6, SPECIAL8, SPECIAL15;

    // The colour values when `color` (the COLOR flag), else the monochrome ones.
    static Schemes chosen(bool color);
};

struct SchemeValues {
    std::string_view Schemes::*scheme;
    std::string_view color;
    std::string_view monochrome;
};

inline constexpr std::array<SchemeValues, 8> SCHEME_VALUES{{
    {&Schemes::NORMAL, "N/BG,GR+/BG,N,N,W+/BG", "W/N,N/W,N,N,N/W"},
    {&Schemes::SPECIAL1, "W+/B,GR+/BG,N,N,W/B", "I,W/N,N,N,N/W"},
    {&Schemes::SPECIAL3, "W+/N,N/W,N,N,GR+/N", "W/N,N/W,N,N,N/W"},
    {&Schemes::SPECIAL4, "W+/RB,RG+/RB,N,N,N", "W+/N,N/W,N,N,N/W"},
    {&Schemes::SPECIAL5, "RG+/RB,N,N,N,N", "W+,N/W,N,N,N/W"},
    {&Schemes::SPECIAL6, "W+/R,N/W,N,N,N/R", "I,W/N,N,N,N/W"},
    {&Schemes::SPECIAL8, "RG+/B", "W+/N"},
    {&Schemes::SPECIAL15, "RG+/R", "W+/N"},
}};

// The frame character sets (code page 437), eight characters each: top-left corner,
// top side, top-right corner, right side, bottom-right corner, bottom side,
// bottom-left corner, left side.
struct FrameSets {
    std::string SINGLE;
    std::string DOUBLE;
    static FrameSets make();
};

}  // namespace ui
