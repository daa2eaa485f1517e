// The text buffer: the authoritative 80 x 25 cells that every drawing writes to.
// A backend shows it; nothing else knows how it reaches the user.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

constexpr int ROWS = 25;
constexpr int COLS = 80;

struct Cell {
    std::uint8_t ch = ' ';   // code page 437
    std::uint8_t attr = 7;   // background * 16 + foreground (+8 bright, +128 blink)
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct TextBuffer {
    std::array<Cell, ROWS * COLS> cells{};
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_visible = false;

    static constexpr bool inside(int r, int c) { return r >= 0 && r < ROWS && c >= 0 && c < COLS; }
    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * COLS + c)]; }
    const Cell& at(int r, int c) const { return cells[static_cast<std::size_t>(r * COLS + c)]; }
};

}  // namespace platform
