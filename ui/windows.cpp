/*
 * Draws boxes, the main screen and its title bar by writing cells through the native screen, and
 * copies rectangles of cells out and back. The methods that write or save whole areas open a
 * Drawing first, which brackets the work with pointer and colour handling, so they can change the
 * current colour freely. A dialog's area has to be taken with SAVE before BOX covers it, for
 * RSTSCR to put back later; PAINT with an area lays plain background there instead. The current
 * colour is shared state: BOX takes its frame and fill colour from whatever the caller has set.
 */
#include "ui/windows.h"

#include <algorithm>

namespace ui {

namespace {

constexpr std::uint8_t SHADOW_ATTR = 8;        // dark grey on black
constexpr std::uint8_t HIGHLIGHT_COLOR = 62;   // yellow on cyan
constexpr std::uint8_t HIGHLIGHT_MONO = 112;   // black on white
constexpr std::string_view TITLE = "QBT-610 Personalization Program V 2.63";

// For the length of a drawing: the pointer hidden, and the caller's colour kept so that
// it is current again afterwards whatever the drawing made current.
class Drawing {
public:
    explicit Drawing(native::Screen& screen) : screen_(screen), caller_(screen.color) {
        screen_.machine.mouse.hide();
    }
    ~Drawing() {
        screen_.color = caller_;
        screen_.machine.mouse.show();
    }
    // A copy would show the pointer a second time for a single hide.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    const native::ColorSet& caller() const { return caller_; }

private:
    native::Screen& screen_;
    native::ColorSet caller_;
};

constexpr std::uint8_t LIGHT_SHADE = 0xB0;   // "░", the monochrome shadow
constexpr std::uint8_t MEDIUM_SHADE = 0xB1;  // "▒", the main screen background

}  // namespace

int Windows::BOX(const Rect& box, std::string_view frame) {
    Drawing drawing(screen_);
    const auto [top, left, bottom, right] = box;
    // The frame string runs clockwise from the top left corner: 0 corner, 1 top, 2 corner, 3
    // right, 4 corner, 5 bottom, 6 corner, 7 left. A piece missing from a short string is drawn as
    // a blank.
    auto piece = [&](std::size_t i) -> std::uint8_t {
        return i < frame.size() ? static_cast<std::uint8_t>(frame[i]) : ' ';
    };
    // Read before set_color below replaces the caller's colour.
    const std::uint8_t attr = screen_.color.standard;
    screen_.fill(top, left, bottom, right, ' ', attr);
    screen_.fill(top, left + 1, top, right - 1, piece(1), attr);
    screen_.fill(top, right, bottom, right, piece(3), attr);
    screen_.fill(bottom, left + 1, bottom, right - 1, piece(5), attr);
    screen_.fill(top, left, bottom, left, piece(7), attr);
    // The corners come last because the two side fills run the full height and have written over
    // them.
    screen_.fill(top, left, top, left, piece(0), attr);
    screen_.fill(top, right, top, right, piece(2), attr);
    screen_.fill(bottom, right, bottom, right, piece(4), attr);
    screen_.fill(bottom, left, bottom, left, piece(6), attr);

    set_color(screen_, "");
    // A box that ends in the last column has no room for the side shadow. Otherwise a box over
    // rows 7-10, columns 23-56 is shadowed on row 11, columns 24-57, and in column 57, rows 8-11.
    const bool column_shadow = right + 1 < screen_.columns;
    if (color_) {
        screen_.SCR_SETATT(bottom + 1, left + 1, bottom + 1, std::min(right + 1, screen_.columns - 1),
                           SHADOW_ATTR);
        if (column_shadow) screen_.SCR_SETATT(top + 1, right + 1, bottom + 1, right + 1, SHADOW_ATTR);
    } else {
        screen_.fill(bottom + 1, left + 1, bottom + 1, right, LIGHT_SHADE, screen_.color.standard);
        if (column_shadow)
            screen_.fill(top + 1, right + 1, bottom + 1, right + 1, LIGHT_SHADE, screen_.color.standard);
    }
    return 0;
}

void Windows::background(const Rect& cells) {
    set_color(screen_, "");
    screen_.fill(cells.top, cells.left, cells.bottom, cells.right, MEDIUM_SHADE, screen_.color.standard);
}

int Windows::PAINT(const TitleBar& title) {
    Drawing drawing(screen_);
    background({0, 0, 23, screen_.columns - 1});

    set_color(screen_, schemes_.SPECIAL1);
    screen_.clear(0, 0, 0, screen_.columns - 1);
    set_color(screen_, schemes_.SPECIAL8);
    if (title.wqz) screen_.say(0, 10, "WQZ Version");
    // Opens a second Drawing inside this one, so the pointer's hide and show have to nest. It
    // hands back SPECIAL8, hence the set_color after it.
    first_if_mark(title.first_if);
    set_color(screen_, schemes_.SPECIAL1);
    screen_.say(0, 23, TITLE);
    // "[Help]" fills columns 73-78, the same cells as the HELP_LABEL zone; moving one means moving
    // the other.
    if (title.help) {
        if (title.mouse)
            screen_.say(0, 73, "[Help]");
        else
            screen_.say(0, 72, "F1=Help");
    }

    // The background stops at row 23; row 24 is cleared in the colour the caller had on entry, not
    // in a title bar colour.
    screen_.color = drawing.caller();
    screen_.clear(24, 0, 24, screen_.columns - 1);
    return 0;
}

int Windows::PAINT(const PaintArea& area) {
    Drawing drawing(screen_);
    background(area.cells());
    return 0;
}

std::string Windows::SAVE(const Rect& area) {
    // Hiding the pointer first keeps it out of the saved cells.
    Drawing drawing(screen_);
    return screen_.SAVE_SCRN(area.top, area.left, area.bottom, area.right);
}

int Windows::RSTSCR(const Rect& area, const std::string& saved) {
    Drawing drawing(screen_);
    // Only the rectangle is written, whatever the saved area holds beyond it.
    std::string fitted = screen_.SAVE_SCRN(0, 0, area.bottom - area.top, area.right - area.left, &saved);
    // The cut starts at the saved area's own top left cell, so area must have the same top left
    // corner as the one given to SAVE.
    screen_.REST_SCRN(fitted, area.top, area.left);
    return 0;
}

void Windows::first_if_mark(std::string_view mark) {
    constexpr std::size_t MARK_WIDTH = 6;
    Drawing drawing(screen_);
    set_color(screen_, schemes_.SPECIAL8);
    std::string shown(mark.substr(0, MARK_WIDTH));
    // Padding to the full width lets a shorter or empty mark wipe out the one before it.
    shown.resize(MARK_WIDTH, ' ');
    screen_.say(0, 63, shown);
}

int Windows::CURSOR() {
    screen_.machine.screen.cursor_visible = false;
    cursor_on = false;
    return 0;
}

int Windows::CURSOR(int) {
    screen_.machine.screen.cursor_visible = true;
    cursor_on = true;
    return 0;
}

int Windows::REDRAW(const Rect& area) {
    const platform::MouseDriver& mouse = screen_.machine.mouse;
    // Only the attribute of the one cell under the pointer changes, and only while the left button
    // is held inside the area.
    if (mouse.in_area(platform::BUTTON_LEFT, area.top, area.left, area.bottom, area.right))
        screen_.SCR_SETATT(mouse.row, mouse.col, mouse.row, mouse.col,
                           color_ ? HIGHLIGHT_COLOR : HIGHLIGHT_MONO);
    return 0;
}

}  // namespace ui
