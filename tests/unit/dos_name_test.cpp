/*
 * Checks that DOS_NAME takes capitals, digits, hyphen and underscore, ignores trailing blanks,
 * accepts an empty word, and refuses lower case, dots and leading or inner blanks.
 */
#include "core/dos_name.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* word;
    bool ok;
};

constexpr Case CASES[] = {
    {"TEST    ", true},   {"A-B_9", true}, {"        ", true}, {"", true},
    {"test", false},      {"A.B", false},  {" AB", false},     {"A B", false},
    {"PLANT7\x01", false}, {"\xC7", false},
};

TEST(DosName, AcceptsOnlyTheAllowedCharactersBeforeTrailingBlanks) {
    for (const Case& c : CASES) EXPECT_EQ(core::DOS_NAME(c.word), c.ok) << '"' << c.word << '"';
}

}  // namespace
