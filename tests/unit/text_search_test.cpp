/*
 * Checks how native::Files searches a file for a key with F_LOCATE and reads it line by line with
 * F_READLN. Both work from the handle's current position and move it, so the tests compare that
 * position as well as the result. A search that finds its key leaves the handle on the match,
 * ready for reading, and one that fails puts it back. Errors are told apart by last_error, which a
 * failed search leaves alone and a failed read sets.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "native/files.h"
#include "tests/support/scratch_dir.h"

using native::Files;

namespace {

class TextSearchTest : public testing::Test {
protected:
    support::ScratchDir dir;

    // The caller must add the handle to open_, or TearDown will not close it. The check is an
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    int open_with(std::string_view bytes) {
        dir.write("QBT610.HLP", bytes);
        const int h = files.F_OPEN("QBT610.HLP");
        EXPECT_GE(h, 0);
        return h;
    }
    // Runs before the members are destroyed, so files and the directory still exist while the
    // handles are closed.
    void TearDown() override {
        for (int h : open_) files.F_CLOSE(h);
    }
    Files files;
    std::vector<int> open_;
};

// Text of the given size with no byte of the keys below in it.
std::string filler(std::size_t size) { return std::string(size, '.'); }

struct LocateCase {
    const char* name;
    std::string content;
    std::int64_t start;
    std::string key;
    bool fold;
    // An offset from the start of the file, not from start, or -2 if the key is not found.
    std::int32_t expected;
};

TEST_F(TextSearchTest, LocateFindsTheFirstOccurrenceFromThePosition) {
    const std::string across = filler(4094) + "~TOPIC" + filler(100);
    // Several rows put the key around byte 4096, where one chunk ends. With 4094 bytes of filler,
    // ~T is in the first chunk and OPIC in the second. The partial match at 4093 must not hide the
    // real one at 4093 + 3 + 900 = 4996. Folding raises the file's text and not the key, so a
    // lower-case key finds nothing when it is on.
    const LocateCase cases[] = {
        {"key at the position", "~A\r\n~B\r\n", 4, "~B", false, 4},
        {"first of two", "x~K..~K", 0, "~K", false, 1},
        {"earlier ones are behind", "x~K..~K", 2, "~K", false, 5},
        {"false starts before the match", "~~~A~~AB~AB", 0, "~AB", false, 5},
        {"absent", "~A\r\n~B\r\n", 0, "~C", false, -2},
        {"truncated at the end", "~A\r\n~TOPI", 0, "~TOPIC", false, -2},
        {"across the chunk boundary", across, 0, "~TOPIC", false, 4094},
        {"across, from a later start", across, 100, "~TOPIC", false, 4094},
        {"first byte last in the chunk", filler(4095) + "~TOPIC", 0, "~TOPIC", false, 4095},
        {"exactly the second chunk", filler(4096) + "~TOPIC", 0, "~TOPIC", false, 4096},
        {"partial at the boundary, match later",
         filler(4093) + "~TO" + filler(900) + "~TOPIC", 0, "~TOPIC", false, 4996},
        {"many chunks", filler(20000) + "~END", 0, "~END", false, 20000},
        {"longer than a chunk never found", std::string(10000, 'a'), 0, std::string(5000, 'a'), false, -2},
        {"exactly a chunk long", std::string(5000, 'a'), 0, std::string(4096, 'a'), false, 0},
        {"folded file, upper-case key", "~help ~Chan", 0, "~CHAN", true, 6},
        {"no folding without the flag", "~help ~Chan", 0, "~CHAN", false, -2},
        {"the key is not folded", "~help ~Chan", 0, "~chan", true, -2},
        {"folding stops at a zero byte", std::string("~x\0~chan", 8), 0, "~CHAN", true, -2},
        {"empty file", "", 0, "~A", false, -2},
        {"empty key ends at once", "abc", 1, "", false, 1},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int h = open_with(c.content);
        open_.push_back(h);
        ASSERT_TRUE(files.F_SEEK(h, c.start));
        // Rows without folding leave the third argument out, which also tests its default.
        const std::int32_t got = c.fold ? files.F_LOCATE(h, c.key, true) : files.F_LOCATE(h, c.key);
        EXPECT_EQ(got, c.expected);
        // Found: positioned on the match; not found: back where it started.
        EXPECT_EQ(support::position(h), c.expected >= 0 ? c.expected : c.start);
    }
    EXPECT_EQ(files.last_error(), 0);  // the search records nothing
}

TEST_F(TextSearchTest, ReadingGoesOnFromWhereAFailedSearchStarted) {
    const int h = open_with("~A\r\nfirst\r\nsecond\r\n");
    open_.push_back(h);
    EXPECT_EQ(files.F_LOCATE(h, "~A"), 0);
    EXPECT_EQ(files.F_READLN(h), "~A");
    // The handle stands at 4, after the first line. The failed search runs to the end and must
    // return there, or the next read would not give first.
    EXPECT_EQ(files.F_LOCATE(h, "~MISSING"), -2);
    EXPECT_EQ(files.F_READLN(h), "first");
}

TEST_F(TextSearchTest, LocateOnABadHandleIsNotFound) {
    EXPECT_EQ(files.F_LOCATE(-1, "~A"), -2);
    EXPECT_EQ(files.last_error(), 0);
}

struct ReadCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

// One call takes at most 512 bytes, line end included. So 510 characters and CR LF just fit, and
// 1100 characters come back as 512, 512 and 76. CR and LF end a line only when both are within the
// same read. A 0x1A right before the line end or the end of the file is dropped, but one inside a
// line is kept.
TEST_F(TextSearchTest, ReadLineSplitsAtCrLf) {
    const std::string l510(510, 'a'), l511(511, 'b'), l1100(1100, 'c');
    const ReadCase cases[] = {
        {"two lines", "abc\r\ndef\r\n", {"abc", "def"}},
        {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"510 bytes come back whole", l510 + "\r\nnext\r\n", {l510, "next"}},
        // The CR is the 512th byte read, so it is data; the LF starts the next line.
        {"511 bytes split before the LF", l511 + "\r\nnext\r\n", {l511 + "\r", "\nnext"}},
        {"long line in pieces", l1100 + "\r\n", {std::string(512, 'c'), std::string(512, 'c'), std::string(76, 'c')}},
        {"lone CR is data", "a\rb\r\r\n", {"a\rb\r"}},
        {"mark before the line end", "text\x1A\r\n", {"text"}},
        {"two marks near the end of the file", "text\x1A\x1A\r\n", {"text"}},
        {"two marks with more to come: one dropped",
         std::string(508, 'm') + "\x1A\x1A\r\n" + "more\r\n", {std::string(508, 'm') + "\x1A", "more"}},
        {"mark inside a line stays", "a\x1A" "b\r\n", {"a\x1A" "b"}},
        {"last line without line end", "one\r\ntail", {"one", "tail"}},
        {"final mark after the last line", "one\r\n\x1A", {"one", ""}},
        {"mark after an unended line", "tail\x1A", {"tail"}},
        {"zero bytes are data", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int h = open_with(c.content);
        open_.push_back(h);
        for (const std::string& expected : c.lines) EXPECT_EQ(files.F_READLN(h), expected);
        // The pieces together must have used up the whole file, line ends and marks included.
        EXPECT_EQ(support::position(h), static_cast<off_t>(c.content.size()));
        EXPECT_EQ(files.F_READLN(h), "");  // and at the end it stays empty
        EXPECT_EQ(files.F_READLN(h), "");
    }
    EXPECT_EQ(files.last_error(), 0);  // the end of a file is no error
}

// Both calls return an empty string. The first moves the handle from 0 to 2 and the second leaves
// it there, so a caller has to compare positions to notice the end.
TEST_F(TextSearchTest, EmptyLineAndEndOfFileDifferOnlyByPosition) {
    const int h = open_with("\r\n");
    open_.push_back(h);
    EXPECT_EQ(files.F_READLN(h), "");
    EXPECT_EQ(support::position(h), 2);
    EXPECT_EQ(files.F_READLN(h), "");
    EXPECT_EQ(support::position(h), 2);
}

TEST_F(TextSearchTest, ReadLineErrorsAreRecorded) {
    dir.write("W", "abc\r\n");
    // The handle is open for writing, so reading from it fails with EBADF. The result is empty
    // just as at the end of a file, and last_error makes the difference.
    const int writer = files.F_OPEN("W", 1);
    open_.push_back(writer);
    EXPECT_EQ(files.F_READLN(writer), "");
    EXPECT_EQ(files.last_error(), EBADF);
    EXPECT_EQ(files.F_READLN(-1), "");
    EXPECT_EQ(files.last_error(), EBADF);
}

}  // namespace
