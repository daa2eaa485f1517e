/*
 * Checks native::Screen by comparing what its calls leave in machine.screen, a buffer of character
 * and attribute cells, with a known pattern. ScreenTest fills that buffer in its constructor, so a
 * test can work out from row and column which cell must turn up where. SAVE_SCRN turns a rectangle
 * into an image string, with a ten-byte header followed by two bytes per cell, row by row.
 * PUTS_SCRN edits such a string in memory and REST_SCRN copies it back to the buffer. Other tests
 * write to the buffer directly, and UNTRIM needs no screen.
 */
#include "native/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"

namespace {

using platform::Cell;

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() {
        // VID_INIT runs first, so nothing it does to the cells can disturb the pattern. The
        // attribute r * 3 + c reaches at most 24 * 3 + 79 = 151 and so fits its byte uncut.
        screen.VID_INIT();
        // Every cell distinct, so a copy from the wrong place shows.
        for (int r = 0; r < platform::ROWS; ++r)
            for (int c = 0; c < platform::COLS; ++c)
                machine.screen.at(r, c) = {static_cast<std::uint8_t>('A' + (r + c) % 26),
                                           static_cast<std::uint8_t>(r * 3 + c)};
    }
    Cell at(int r, int c) const { return machine.screen.at(r, c); }
    // Stops early on an image shorter than ten bytes, so a failed save shows up as a mismatch and
    // not as a read past the end.
    static std::vector<int> header(const std::string& image) {
        std::vector<int> bytes;
        for (std::size_t i = 0; i < 10 && i < image.size(); ++i) bytes.push_back(byte(image, i));
        return bytes;
    }
    // The cast matters where char is signed: the leading 255 would otherwise compare as -1.
    static unsigned char byte(const std::string& image, std::size_t i) {
        return static_cast<unsigned char>(image[i]);
    }

    // Members are constructed in the order declared, and each of these is built from the one
    // before, so the order must stay.
    platform::Headless term;
    platform::Machine machine{term, term};
    native::Screen screen{machine};
};

// Arguments count from 0 and the header from 1, so 9, 20, 15, 60 are stored as 10, 21, 16, 61. The
// next two bytes are one more than the height and width: 7 rows give 8 and 41 columns give 42. The
// size is 10 + 2 * 7 * 41 = 584.
TEST_F(ScreenTest, SaveWritesHeaderAndRowMajorCells) {
    std::string image = screen.SAVE_SCRN(9, 20, 15, 60);
    ASSERT_EQ(image.size(), 584u);
    EXPECT_EQ(header(image), (std::vector<int>{255, 10, 21, 16, 61, 8, 42, 2, 1, 1}));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 41; ++c) {
            std::size_t off = 10 + 2 * static_cast<std::size_t>(r * 41 + c);
            ASSERT_EQ(byte(image, off), at(9 + r, 20 + c).ch) << r << "," << c;
            ASSERT_EQ(byte(image, off + 1), at(9 + r, 20 + c).attr) << r << "," << c;
        }
    }
    // Whatever the call does to hide_level while it copies must be undone by the time it returns.
    EXPECT_EQ(machine.mouse.hide_level, 0);
}

TEST_F(ScreenTest, SaveWithoutArgumentsTakesTheWholeScreen) {
    std::string image = screen.SAVE_SCRN();
    ASSERT_EQ(image.size(), 4010u);
    EXPECT_EQ(header(image), (std::vector<int>{255, 1, 1, 25, 80, 26, 81, 2, 1, 1}));
    EXPECT_EQ(byte(image, 4008), at(24, 79).ch);
    EXPECT_EQ(byte(image, 4009), at(24, 79).attr);
}

// With an image as the last argument the coordinates count from its top left cell, not the
// screen's. Row 1, column 2 of an image taken at 9, 20 is screen cell 10, 22. The new header keeps
// the relative numbers, so 1, 2, 3, 5 become 2, 3, 4, 6.
TEST_F(ScreenTest, SaveFromAnImageCutsRelativeToIt) {
    std::string outer = screen.SAVE_SCRN(9, 20, 15, 60);
    std::string inner = screen.SAVE_SCRN(1, 2, 3, 5, &outer);
    ASSERT_EQ(inner.size(), 10u + 2 * 3 * 4);
    EXPECT_EQ(header(inner), (std::vector<int>{255, 2, 3, 4, 6, 4, 5, 2, 1, 1}));
    EXPECT_EQ(byte(inner, 10), at(10, 22).ch);
    EXPECT_EQ(byte(inner, 10 + 2 * 4 * 3 - 1), at(12, 25).attr);

    // Without the leading 255 the source is not taken for an image, and the result is an empty
    // string.
    std::string bad = outer;
    bad[0] = 0;
    EXPECT_EQ(screen.SAVE_SCRN(0, 0, 1, 1, &bad), "");
}

TEST_F(ScreenTest, RestorePlacesTheImageByItsArguments) {
    struct Case {
        const char* name;
        std::optional<int> row, column;
        int top, left;
    };
    const Case cases[] = {
        {"image alone: where it came from", {}, {}, 9, 20},
        {"row only: keeps the saved column", 2, {}, 2, 20},
        {"row and column", 3, 5, 3, 5},
        {"column without row is not taken", {}, 5, 9, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        platform::Headless t;
        platform::Machine m{t, t};
        native::Screen s{m};
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) m.screen.at(r, c) = {static_cast<std::uint8_t>(c), 7};
        // X and Y mark the opposite corners of the saved rectangle, so finding both after the
        // restore proves its position and its extent of 7 rows by 41 columns.
        m.screen.at(9, 20) = {'X', 0x1E};
        m.screen.at(15, 60) = {'Y', 0x4F};
        std::string image = s.SAVE_SCRN(9, 20, 15, 60);
        // Blanking the screen after the save means that a marker found later can only have come
        // from the image.
        s.fill(0, 0, 24, 79, ' ', 0);
        s.REST_SCRN(image, k.row, k.column);
        EXPECT_EQ(m.screen.at(k.top, k.left), (Cell{'X', 0x1E}));
        EXPECT_EQ(m.screen.at(k.top + 6, k.left + 40), (Cell{'Y', 0x4F}));
        // The cell right of X was screen column 21, and its character is its column number. The
        // row just below the image must still be blank.
        EXPECT_EQ(m.screen.at(k.top, k.left + 1), (Cell{21, 7}));
        EXPECT_EQ(m.screen.at(k.top + 7 <= 24 ? k.top + 7 : 0, k.left), (Cell{' ', 0}));
        EXPECT_EQ(m.mouse.hide_level, 0);
    }
}

// Three ways to fail: no bytes, a lone 0xFF with no header behind it, and a full image whose first
// byte is wrong. Each must leave the buffer as it was.
TEST_F(ScreenTest, RestoreIgnoresAnythingButAnImage) {
    platform::TextBuffer before = machine.screen;
    std::string image = screen.SAVE_SCRN(0, 0, 2, 2);
    image[0] = 'x';
    for (const std::string& bad : {std::string{}, std::string("\xff"), image}) {
        screen.REST_SCRN(bad, 5, 5);
        EXPECT_EQ(machine.screen.cells, before.cells);
    }
}

// The image has 10 rows and 20 columns. At 20, 70 only its first 5 rows and 10 columns fit, so its
// cell 4, 9 lands on 24, 79. At -5, -15 the rows above and the columns to the left are dropped,
// and its cell 5, 15 lands on 0, 0.
TEST_F(ScreenTest, RestoreClipsAtTheScreenEdge) {
    std::string image = screen.SAVE_SCRN(0, 0, 9, 19);
    platform::TextBuffer before = machine.screen;
    screen.REST_SCRN(image, 20, 70);
    EXPECT_EQ(at(20, 70), before.at(0, 0));
    EXPECT_EQ(at(24, 79), before.at(4, 9));
    // Nothing wraps onto the start of the next row.
    for (int r = 20; r < 25; ++r)
        for (int c = 0; c < 70; ++c) ASSERT_EQ(at(r, c), before.at(r, c)) << r << "," << c;
    screen.REST_SCRN(image, -5, -15);
    EXPECT_EQ(at(0, 0), before.at(5, 15));
}

// Row 6 begins at byte 10 + 2 * 41 * 6 = 502, and 41 cells of two bytes end at 584, the image's
// size. One cell too many would grow the string or write past it.
TEST_F(ScreenTest, PutsFillsTheLastRowOfTheImageExactly) {
    std::string image = screen.SAVE_SCRN(9, 20, 15, 60);
    const std::string saved = image;
    const std::string line(41, '=');
    screen.PUTS_SCRN(6, 0, image, line, 0x4E);
    ASSERT_EQ(image.size(), 584u);
    EXPECT_EQ(image.substr(0, 10 + 2 * 41 * 6), saved.substr(0, 10 + 2 * 41 * 6));
    for (int c = 0; c < 41; ++c) {
        EXPECT_EQ(image[10 + 2 * (41 * 6 + c)], '=');
        EXPECT_EQ(byte(image, 10 + 2 * (41 * 6 + c) + 1), 0x4E);
    }
    // Off screen until restored.
    EXPECT_NE(at(15, 20).ch, '=');
    screen.REST_SCRN(image, 9, 20);
    EXPECT_EQ(platform::row_text(machine.screen, 15, 20, 41), line);
    EXPECT_EQ(at(15, 60).attr, 0x4E);
}

// The image is 4 by 5, so a cell's index is row * 5 + column, from 0 to 19. Text starting at 3, 3
// begins at index 18 and has room for two characters. A start outside the image writes nothing,
// even where the index would still fall inside, as row 0, column 5 would.
TEST_F(ScreenTest, PutsAttributeAndPosition) {
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        std::optional<int> attribute;
        int first_cell;            // index of the first cell written, -1: none
        int cells_written;
        int attr;                  // -1: the image's first cell's
    };
    const Case cases[] = {
        {"attribute given", 1, 2, "abc", 0x17, 1 * 5 + 2, 3, 0x17},
        {"attribute 0 means the first cell's", 1, 2, "abc", 0, 7, 3, -1},
        {"attribute absent means the first cell's", 0, 0, "ab", {}, 0, 2, -1},
        {"low eight bits", 0, 0, "a", 0x12F, 0, 1, 0x2F},
        {"runs on into the next row", 0, 3, "wxyz", 0x70, 3, 4, 0x70},
        {"stops at the last cell", 3, 3, "12345", 0x70, 18, 2, 0x70},
        {"row not below the height", 4, 0, "a", 0x70, -1, 0, 0},
        {"column not below the width", 0, 5, "a", 0x70, -1, 0, 0},
        {"negative row", -1, 0, "a", 0x70, -1, 0, 0},
        {"empty text", 0, 0, "", 0x70, -1, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string image = screen.SAVE_SCRN(2, 3, 5, 7);  // 4 rows, 5 columns
        const std::string before = image;
        screen.PUTS_SCRN(k.row, k.column, image, k.text, k.attribute);
        ASSERT_EQ(image.size(), before.size());
        // Byte 11 is the attribute of the image's first cell, right after its character at byte
        // 10. It is read from the copy, because the call may have overwritten it.
        const unsigned char attr = k.attr < 0 ? byte(before, 11) : static_cast<unsigned char>(k.attr);
        for (int i = 0; i < 20; ++i) {
            std::size_t off = 10 + 2 * static_cast<std::size_t>(i);
            bool written = k.first_cell >= 0 && i >= k.first_cell && i < k.first_cell + k.cells_written;
            if (written) {
                EXPECT_EQ(image[off], k.text[static_cast<std::size_t>(i - k.first_cell)]) << i;
                EXPECT_EQ(byte(image, off + 1), attr) << i;
            } else {
                EXPECT_EQ(image.substr(off, 2), before.substr(off, 2)) << i;
            }
        }
    }
}

TEST_F(ScreenTest, SetattChangesOnlyAttributes) {
    platform::TextBuffer before = machine.screen;
    // The low eight bits of the attribute are used, so 0x13E colours the cell 0x3E.
    screen.SCR_SETATT(4, 7, 4, 7, 0x13E);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            Cell want = before.at(r, c);
            if (r == 4 && c == 7) want.attr = 0x3E;
            ASSERT_EQ(at(r, c), want) << r << "," << c;
        }
    }
    EXPECT_EQ(machine.mouse.hide_level, 0);

    // Reaching past the edges colours what is on screen; an empty rectangle nothing.
    screen.SCR_SETATT(23, 78, 30, 90, 8);
    EXPECT_EQ(at(24, 79).attr, 8);
    EXPECT_EQ(at(23, 78).attr, 8);
    EXPECT_EQ(at(22, 79).attr, before.at(22, 79).attr);
    platform::TextBuffer now = machine.screen;
    // The bottom row 4 lies above the top row 5, which makes the rectangle empty.
    screen.SCR_SETATT(5, 5, 4, 9, 8);
    EXPECT_EQ(machine.screen.cells, now.cells);
}

TEST_F(ScreenTest, VreplicateDrawsDownFromTheCursor) {
    screen.color.standard = 0x30;
    screen.set_cursor(20, 10);
    // The first character of the string is the one drawn. Seven rows from row 20 would pass the
    // bottom, so five are drawn, in color.standard as no attribute is given. The cursor stays put
    // and the result is an empty string.
    EXPECT_EQ(screen.VREPLICATE("\xb0\xb1", 7), "");
    EXPECT_EQ(screen.cursor_row(), 20);
    EXPECT_EQ(screen.cursor_col(), 10);
    EXPECT_EQ(at(19, 10).ch, 'A' + (19 + 10) % 26);
    for (int r = 20; r < 25; ++r) EXPECT_EQ(at(r, 10), (Cell{0xB0, 0x30})) << r;
    EXPECT_EQ(at(20, 11).ch, 'A' + (20 + 11) % 26);
    EXPECT_EQ(machine.mouse.hide_level, 0);

    screen.set_cursor(0, 0);
    screen.VREPLICATE("*", 2, 0x4F);
    EXPECT_EQ(at(1, 0), (Cell{'*', 0x4F}));
    EXPECT_NE(at(2, 0).ch, '*');

    platform::TextBuffer before = machine.screen;
    screen.VREPLICATE("*", 0);
    screen.VREPLICATE("*", -3);
    screen.VREPLICATE("", 4);
    EXPECT_EQ(machine.screen.cells, before.cells);
}

// The first character of pad is repeated, or a space if there is none. A zero byte ends the text
// before its length is compared with the width: AB, zero, CD counts as 2 characters, so width 4
// adds two stars.
TEST(Untrim, PadsOnTheRightNeverCuts) {
    struct Case {
        std::string text;
        int width;
        std::optional<std::string_view> pad;
        std::string want;
    };
    const Case cases[] = {
        {"AB", 8, {}, "AB      "},
        {"AB", 8, "*", "AB******"},
        {"AB", 8, "-+", "AB------"},
        {"ABCDEFGHIJ", 8, {}, "ABCDEFGHIJ"},
        {"ABCDEFGH", 8, "*", "ABCDEFGH"},
        {std::string("AB\0CD", 5), 4, "*", "AB**"},
        {std::string("ABCDEFGHIJ\0K", 12), 8, {}, "ABCDEFGHIJ"},
        {"", 3, {}, "   "},
        {"AB", 0, {}, "AB"},
        {"AB", -4, {}, "AB"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(native::Screen::UNTRIM(k.text, k.width, k.pad), k.want) << k.text << "/" << k.width;
}

TEST_F(ScreenTest, PlainOutputClipsAndKeepsTheCursor) {
    screen.set_cursor(3, 4);
    screen.write(2, 76, "abcdef", 0x1F);
    EXPECT_EQ(platform::row_text(machine.screen, 2, 76, 4), "abcd");
    EXPECT_EQ(at(3, 0).ch, 'A' + 3);
    // x and y fall on columns -2 and -1 and are dropped, which leaves z in column 0.
    screen.write(2, -2, "xyz", 0x1F);
    EXPECT_EQ(at(2, 0), (Cell{'z', 0x1F}));
    screen.write(25, 0, "no", 0x1F);
    screen.write(-1, 0, "no", 0x1F);
    screen.color.standard = 0x30;
    screen.clear(23, 78, 40, 99);
    EXPECT_EQ(at(24, 79), (Cell{' ', 0x30}));
    EXPECT_EQ(at(22, 79).attr, 22 * 3 + 79);
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_col(), 4);
}

}  // namespace
