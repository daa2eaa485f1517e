/*
 * Checks how colour strings become attribute bytes, and which strings and frame glyphs the display
 * choice yields. parse_color lays the comma-separated parts of a string over a given ColorSet;
 * set_color does the same with the colour held by the screen, so successive calls build on each
 * other. The scheme tests feed the strings of ui::Schemes through that parser, tying the names to
 * attribute values on both kinds of display.
 */
#include "ui/colors.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace {

using native::ColorSet;

constexpr ColorSet DEFAULT{};
constexpr ColorSet NORMAL_SET{0x30, 0x3E, 0x00, 0x00, 0x3F};

TEST(ColorString, AppliedOnTheCurrentColour) {
    struct Case {
        ColorSet before;
        const char* text;
        ColorSet want;
    };
    const Case cases[] = {
        {DEFAULT, "N/BG,GR+/BG,N,N,W+/BG", NORMAL_SET},
        // Only the standard part is given: the highlight stays yellow on cyan.
        {NORMAL_SET, "RG+/B", {0x1E, 0x3E, 0x00, 0x00, 0x3F}},
        {DEFAULT, "GR/BG", {0x36, 0x70, 0, 0, 0x70}},
        {DEFAULT, "RG/GB", {0x36, 0x70, 0, 0, 0x70}},
        {DEFAULT, "RB/G", {0x25, 0x70, 0, 0, 0x70}},
        {DEFAULT, "w+/b", {0x1F, 0x70, 0, 0, 0x70}},
        // Bright and blink written on the background side still act on the foreground.
        {DEFAULT, "B/W+", {0x79, 0x70, 0, 0, 0x70}},
        {DEFAULT, "W*/B", {0x97, 0x70, 0, 0, 0x70}},
        {DEFAULT, "W/B*", {0x97, 0x70, 0, 0, 0x70}},
        {DEFAULT, "W+", {0x0F, 0x70, 0, 0, 0x70}},
        {NORMAL_SET, "I", {0x70, 0x3E, 0, 0, 0x3F}},
        {NORMAL_SET, "X", {0x00, 0x3E, 0, 0, 0x3F}},
        {NORMAL_SET, "U", {0x01, 0x3E, 0, 0, 0x3F}},
        {NORMAL_SET, "I,W/N,N,N,N/W", {0x70, 0x07, 0, 0, 0x70}},
        // An enhanced part without an unselected one sets both.
        {NORMAL_SET, ",N/W", {0x30, 0x70, 0, 0, 0x70}},
        {NORMAL_SET, ",N/W,,,GR+/N", {0x30, 0x70, 0, 0, 0x0E}},
        {NORMAL_SET, ",,B,W", {0x30, 0x3E, 0x01, 0x07, 0x3F}},
        {NORMAL_SET, "", DEFAULT},
    };
    for (const Case& k : cases) EXPECT_EQ(ui::parse_color(k.before, k.text), k.want) << k.text;
}

// The second string names only the standard part, so the other values must survive from the first
// call.
TEST(ColorString, SetColorChangesTheConsoleColour) {
    platform::Headless term;
    platform::Machine machine{term, term};
    native::Screen screen{machine};
    ui::set_color(screen, "N/BG,GR+/BG,N,N,W+/BG");
    ui::set_color(screen, "RG+/B");
    EXPECT_EQ(screen.color, (ColorSet{0x1E, 0x3E, 0, 0, 0x3F}));
}

TEST(Schemes, ValuesFollowTheDisplay) {
    struct Case {
        std::string_view ui::Schemes::*scheme;
        std::uint8_t color_standard, color_enhanced, mono_standard, mono_enhanced;
    };
    const Case cases[] = {
        {&ui::Schemes::NORMAL, 0x30, 0x3E, 0x07, 0x70},
        {&ui::Schemes::SPECIAL1, 0x1F, 0x3E, 0x70, 0x07},
        {&ui::Schemes::SPECIAL3, 0x0F, 0x70, 0x07, 0x70},
        {&ui::Schemes::SPECIAL4, 0x5F, 0x5E, 0x0F, 0x70},
        {&ui::Schemes::SPECIAL5, 0x5E, 0x00, 0x0F, 0x70},
        {&ui::Schemes::SPECIAL6, 0x4F, 0x70, 0x70, 0x07},
        {&ui::Schemes::SPECIAL8, 0x1E, 0x70, 0x0F, 0x70},
        {&ui::Schemes::SPECIAL15, 0x4E, 0x70, 0x0F, 0x70},
    };
    const ui::Schemes color = ui::Schemes::chosen(true);
    const ui::Schemes mono = ui::Schemes::chosen(false);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(i);
        // Parsing over DEFAULT keeps one scheme's parts from leaking into the next.
        ColorSet c = ui::parse_color(DEFAULT, color.*k.scheme);
        ColorSet m = ui::parse_color(DEFAULT, mono.*k.scheme);
        EXPECT_EQ(c.standard, k.color_standard);
        EXPECT_EQ(c.enhanced, k.color_enhanced);
        EXPECT_EQ(m.standard, k.mono_standard);
        EXPECT_EQ(m.enhanced, k.mono_enhanced);
    }
    // The table checks only two parts of each scheme; comparing the full text pins the unselected
    // part too.
    EXPECT_EQ(color.NORMAL, "N/BG,GR+/BG,N,N,W+/BG");
    EXPECT_EQ(mono.NORMAL, "W/N,N/W,N,N,N/W");
}

// The eight glyphs run clockwise from the top left corner, alternating corner and side, so their
// order matters as much as their codes.
TEST(FrameSets, AreCodePage437) {
    ui::FrameSets frames = ui::FrameSets::make();
    EXPECT_EQ(frames.SINGLE, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3");
    EXPECT_EQ(frames.DOUBLE, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
}

}  // namespace
