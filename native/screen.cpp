/*
 * Reads and writes the machine's cell array directly, and packs rectangles of it into strings that
 * can be put back later. Such an image is a ten-byte header followed by character and attribute
 * pairs, row by row. SAVE_SCRN builds images; every function that takes one in first has shape_of
 * measure what the string really holds. Coordinates count from 0 and are limited to rows and
 * columns, which VID_INIT sets. write and fill do not hide the mouse pointer themselves, unlike
 * the other functions that change screen cells.
 */
#include "native/screen.h"

#include <algorithm>

#include "native/mouse.h"

namespace native {

namespace {

// The mark, then top, left, bottom, right, height and width, each stored one higher than its
// value, then three fixed bytes.
constexpr std::size_t HEADER = 10;
constexpr unsigned char IMAGE_MARK = 255;

// A rectangle, bounds inclusive; empty when bottom < top or right < left.
struct Rect {
    int top, left, bottom, right;
    bool empty() const { return bottom < top || right < left; }
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
};

// A rectangle wholly off the screen comes out empty: with 25 rows, top 30 stays 30 while bottom
// becomes 24. Callers test empty() or loop zero times.
Rect clip(Rect r, int rows, int columns) {
    return {std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, rows - 1),
            std::min(r.right, columns - 1)};
}

// What a screen image's header says, checked against the bytes it really holds.
struct ImageShape {
    int top = 0, left = 0, height = 0, width = 0;
    int rows_held = 0;  // whole rows of cells present (a truncated image holds fewer)
};

std::optional<ImageShape> shape_of(std::string_view image) {
    if (image.size() < HEADER || static_cast<unsigned char>(image[0]) != IMAGE_MARK) return {};
    auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(image[i])); };
    ImageShape s;
    s.top = byte(1) - 1;
    s.left = byte(2) - 1;
    // The stored size is one too high, so a 0 byte would give -1 without the max.
    s.height = std::max(byte(5) - 1, 0);
    s.width = std::max(byte(6) - 1, 0);
    std::size_t row_bytes = 2 * static_cast<std::size_t>(s.width);
    // A width of 0 must not reach the division. At width 35 a row takes 70 bytes, so an image cut
    // to 300 bytes holds 290 / 70 = 4 whole rows.
    std::size_t held = row_bytes ? (image.size() - HEADER) / row_bytes : 0;
    s.rows_held = static_cast<int>(std::min<std::size_t>(held, static_cast<std::size_t>(s.height)));
    return s;
}

// At width 35, row 1, column 2 the cell starts at 10 + 2 * 37 = 84; its attribute is the byte
// after.
std::size_t cell_offset(int width, int row, int column) {
    return HEADER + 2 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(column));
}

// Holds the mouse pointer hidden for the lifetime of a write to the buffer.

}  // namespace

Screen::Screen(platform::Machine& m) : machine(m) {}

void Screen::VID_INIT() {
    // The text buffer is the machine's fixed 80 x 25 cell array.
    rows = platform::ROWS;
    columns = platform::COLS;
}

// Recolours the cells and leaves their characters as they are; only the low 8 bits of attribute
// count.
void Screen::SCR_SETATT(int top, int left, int bottom, int right, int attribute) {
    Rect r = clip({top, left, bottom, right}, rows, columns);
    if (r.empty()) return;
    PointerHidden hidden(machine.mouse);
    auto attr = static_cast<std::uint8_t>(attribute & 0xFF);
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col) machine.screen.at(row, col).attr = attr;
}

// With source, cuts the rectangle out of that image instead of the screen, with bounds counted
// from the image's own top left cell. Returns the empty string when nothing is left after
// clipping, which REST_SCRN ignores.
std::string Screen::SAVE_SCRN(int top, int left, std::optional<int> bottom,
                              std::optional<int> right, const std::string* source) {
    std::optional<ImageShape> src;
    int src_rows = rows;
    int src_columns = columns;
    if (source) {
        src = shape_of(*source);
        if (!src) return {};
        // The rows really held, not the header's height, so a truncated source is not read past
        // its end.
        src_rows = src->rows_held;
        src_columns = src->width;
    }
    Rect r = clip({top, left, bottom.value_or(src_rows - 1), right.value_or(src_columns - 1)},
                  src_rows, src_columns);
    if (r.empty()) return {};

    std::string image(HEADER + 2 * static_cast<std::size_t>(r.width() * r.height()), '\0');
    // Rows 6 to 10 and columns 23 to 57 give 255, 7, 24, 11, 58, 6, 36, 2, 1, 1 and 360 bytes in
    // all. For a cut from source, the position stored is the one inside that source.
    const unsigned char header[HEADER] = {
        IMAGE_MARK,
        static_cast<unsigned char>(r.top + 1),
        static_cast<unsigned char>(r.left + 1),
        static_cast<unsigned char>(r.bottom + 1),
        static_cast<unsigned char>(r.right + 1),
        static_cast<unsigned char>(r.height() + 1),
        static_cast<unsigned char>(r.width() + 1),
        2, 1, 1};
    std::copy(std::begin(header), std::end(header), image.begin());

    std::size_t out = HEADER;
    if (source) {
        for (int row = r.top; row <= r.bottom; ++row) {
            std::size_t from = cell_offset(src->width, row, r.left);
            std::size_t n = 2 * static_cast<std::size_t>(r.width());
            image.replace(out, n, *source, from, n);
            out += n;
        }
        return image;
    }
    PointerHidden hidden(machine.mouse);
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) {
            const platform::Cell& cell = machine.screen.at(row, col);
            image[out++] = static_cast<char>(cell.ch);
            image[out++] = static_cast<char>(cell.attr);
        }
    }
    return image;
}

void Screen::REST_SCRN(const std::string& image, std::optional<int> row,
                       std::optional<int> column) {
    std::optional<ImageShape> s = shape_of(image);
    if (!s) return;
    int top = row.value_or(s->top);
    // A column counts only when a row is passed too; on its own it is ignored.
    int left = row && column ? *column : s->left;
    PointerHidden hidden(machine.mouse);
    for (int r = 0; r < s->rows_held; ++r) {
        int y = top + r;
        // Cells off the screen are skipped one by one, so the rest of the image still lands in its
        // proper place.
        if (y < 0 || y >= rows) continue;
        for (int c = 0; c < s->width; ++c) {
            int x = left + c;
            if (x < 0 || x >= columns) continue;
            std::size_t at = cell_offset(s->width, r, c);
            platform::Cell& cell = machine.screen.at(y, x);
            cell.ch = static_cast<std::uint8_t>(image[at]);
            cell.attr = static_cast<std::uint8_t>(image[at + 1]);
        }
    }
}

void Screen::PUTS_SCRN(int row, int column, std::string& image, std::string_view text,
                       std::optional<int> attribute) {
    std::optional<ImageShape> s = shape_of(image);
    if (!s || text.empty()) return;
    if (row < 0 || column < 0 || row >= s->height || column >= s->width) return;
    // Runs on in row-major order past the row's end, but never past the last cell held.
    const std::size_t cells = static_cast<std::size_t>(s->rows_held) * static_cast<std::size_t>(s->width);
    // Rows and columns here are relative to the image, not to the screen.
    std::size_t pos = static_cast<std::size_t>(row) * static_cast<std::size_t>(s->width) +
                      static_cast<std::size_t>(column);
    if (pos >= cells) return;
    // An attribute whose low 8 bits are 0 counts as not given; the text then takes the attribute
    // of the image's first cell, which exists because pos passed the test above.
    char attr = (attribute && (*attribute & 0xFF) != 0) ? static_cast<char>(*attribute & 0xFF)
                                                        : image[HEADER + 1];
    for (char ch : text) {
        if (pos >= cells) break;
        image[HEADER + 2 * pos] = ch;
        image[HEADER + 2 * pos + 1] = attr;
        ++pos;
    }
}

// Draws the first character of ch downwards from the cursor, which stays put; the result is the
// empty string on every path. Unlike in PUTS_SCRN, an attribute of 0 is used as passed.
std::string Screen::VREPLICATE(std::string_view ch, int count, std::optional<int> attribute) {
    if (ch.empty() || count < 1) return {};
    auto attr = static_cast<std::uint8_t>(attribute ? (*attribute & 0xFF) : color.standard);
    int col = cursor_col();
    if (col < 0 || col >= columns) return {};
    PointerHidden hidden(machine.mouse);
    int first = cursor_row();
    // Stops at the screen's end: from row 22 of 25, a count of 5 fills rows 22 to 24.
    for (int row = std::max(first, 0); row < first + count && row < rows; ++row) {
        platform::Cell& cell = machine.screen.at(row, col);
        cell.ch = static_cast<std::uint8_t>(ch[0]);
        cell.attr = attr;
    }
    return {};
}

// Cuts the text at its first NUL, then pads it to width; "AB" at width 4 gains two pad characters.
// Longer text keeps its length, so the result may exceed width.
std::string Screen::UNTRIM(std::string_view text, int width, std::optional<std::string_view> pad) {
    std::string out(text.substr(0, text.find('\0')));
    if (width > 0 && out.size() < static_cast<std::size_t>(width)) {
        char fill_char = pad && !pad->empty() ? (*pad)[0] : ' ';
        out.append(static_cast<std::size_t>(width) - out.size(), fill_char);
    }
    return out;
}

// Text is clipped and does not wrap: "ABCD" at column -2 shows CD from column 0.
void Screen::write(int row, int column, std::string_view text, std::uint8_t attribute) {
    if (row < 0 || row >= rows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        long col = column + static_cast<long>(i);
        if (col < 0) continue;
        if (col >= columns) break;
        machine.screen.at(row, static_cast<int>(col)) = {static_cast<std::uint8_t>(text[i]), attribute};
    }
}

void Screen::fill(int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attribute) {
    Rect r = clip({top, left, bottom, right}, rows, columns);
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col) machine.screen.at(row, col) = {ch, attribute};
}

// std::clamp needs its low bound not above the high one, so rows and columns must be at least 1
// here.
void Screen::set_cursor(int row, int column) {
    machine.screen.cursor_row = std::clamp(row, 0, rows - 1);
    machine.screen.cursor_col = std::clamp(column, 0, columns - 1);
}

// Leaves the cursor on the cell after the text, or on the last column when the text reaches the
// edge.
void Screen::say_prompt(int row, int column, std::string_view text) {
    say(row, column, text);
    set_cursor(row, column + static_cast<int>(text.size()));
}

}  // namespace native
