// Direct screen access: attributes, saved screen images, off-screen text,
// vertical runs and padding; plus the plain text output the screens build on.
// Everything is clipped: nothing is written outside the screen or an image.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace native {

// The current colour: the five parts of a colour string as attributes.
struct ColorSet {
    std::uint8_t standard = 0x07;    // ordinary text
    std::uint8_t enhanced = 0x70;    // the highlighted menu item, the field being edited
    std::uint8_t border = 0x00;
    std::uint8_t background = 0x00;  // parsed, not used
    std::uint8_t unselected = 0x70;  // entry fields not being edited
    friend bool operator==(const ColorSet&, const ColorSet&) = default;
};

class Screen {
public:
    explicit Screen(platform::Machine& machine);

    platform::Machine& machine;
    ColorSet color;  // the console's current colour

    // Screen description.
    int rows = platform::ROWS;
    int columns = platform::COLS;
    void VID_INIT();

    void SCR_SETATT(int top, int left, int bottom, int right, int attribute);
    // Missing trailing arguments: 0, 0, rows - 1, columns - 1 and the screen.
    std::string SAVE_SCRN(int top = 0, int left = 0, std::optional<int> bottom = {},
                          std::optional<int> right = {}, const std::string* source = nullptr);
    // The row is taken when given, the column when both are given.
    void REST_SCRN(const std::string& image, std::optional<int> row = {},
                   std::optional<int> column = {});
    // Writes into the image (not the screen); attribute absent or 0: the image's first cell's.
    void PUTS_SCRN(int row, int column, std::string& image, std::string_view text,
                   std::optional<int> attribute = {});
    // Draws ch[0] count times downwards from the cursor; attribute absent: current standard.
    std::string VREPLICATE(std::string_view ch, int count, std::optional<int> attribute = {});
    static std::string UNTRIM(std::string_view text, int width, std::optional<std::string_view> pad = {});

    // --- plain output (CP437 text), clipped at the screen's edge; the cursor stays put
    void write(int row, int column, std::string_view text, std::uint8_t attribute);
    void say(int row, int column, std::string_view text) { write(row, column, text, color.standard); }
    void fill(int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attribute);
    void clear(int top, int left, int bottom, int right) { fill(top, left, bottom, right, ' ', color.standard); }
    void set_cursor(int row, int column);  // where the text cursor stands (shown or not)
    // A prompt's last text: written, and the cursor stands just after it for the answer.
    void say_prompt(int row, int column, std::string_view text);
    int cursor_row() const { return machine.screen.cursor_row; }
    int cursor_col() const { return machine.screen.cursor_col; }
};

}  // namespace native
