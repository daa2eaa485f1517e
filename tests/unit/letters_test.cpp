// The one case rule of names, switches and keys: ASCII letters only, the same
// in every locale.
#include <gtest/gtest.h>

#include "platform/letters.h"

namespace {

TEST(Letters, OnlyTheAsciiLettersHaveACase) {
    EXPECT_EQ(platform::upper(std::string_view("good.qb6 -c1 z@[`{")), "GOOD.QB6 -C1 Z@[`{");
    EXPECT_EQ(platform::lower(std::string_view("VHF Chirp A@[`{")), "vhf chirp a@[`{");
    // CP437 letters above 127 and key codes outside the bytes keep their own.
    for (const int code : {0x81, 0x9A, 0xE1, 255, 271, -1, 28}) {
        EXPECT_EQ(platform::upper(code), code);
        EXPECT_EQ(platform::lower(code), code);
    }
    EXPECT_EQ(platform::upper(static_cast<unsigned char>('q')), 'Q');
    EXPECT_EQ(platform::upper('y'), 'Y');
    EXPECT_EQ(platform::upper(int{'n'}), int{'N'});
}

TEST(Letters, SameLettersIgnoresOnlyTheirCase) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    const Case cases[] = {
        {"good.qb6", "GOOD.QB6", true}, {"Kalvorin", "kalvorin", true}, {"", "", true},
        {"wqz", "wqz2", false},         {"wq", "wqz", false},           {"a@", "A`", false},
        {"\x81", "\x9A", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::same_letters(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
