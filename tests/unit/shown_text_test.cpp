// Strings from outside reach a terminal with their control bytes as \xNN.
#include "platform/shown_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* outside;
    const char* shown;
};

TEST(ShownText, ControlBytesAreWrittenOutAndCharactersStay) {
    const Case cases[] = {
        {"FT232R USB UART", "FT232R USB UART"},
        {"\x1b]0;OWNED\x07\x1b[2J", "\\x1b]0;OWNED\\x07\\x1b[2J"},
        {"a\x7f" "b", "a\\x7fb"},
        {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xbb", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xbb"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},             // C1 CSI in UTF-8
        {"\x9b" "2J", "\\x9b2J"},                      // C1 CSI as one raw byte
        {"\xc2\xa0", "\xc2\xa0"},                      // the first character past C1
        {"\xe0\x80\x9b", "\\xe0\\x80\\x9b"},           // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // surrogate
        {"\xc3", "\\xc3"},                             // cut short at the end
    };
    for (const Case& c : cases) EXPECT_EQ(platform::shown_text(c.outside), c.shown) << c.outside;
    EXPECT_EQ(platform::shown_text(std::string_view("a\0b", 3)), "a\\x00b");
}

}  // namespace
