// The program's look: framed boxes with their shadow, the main screen background with its
// title bar, saved areas under dialogs, the text cursor, and the repair of the cell under
// the mouse pointer. Each procedure sets the caller's colour back and, except CURSOR and
// REDRAW, keeps the mouse pointer hidden while it writes.
#pragma once
#include <string>
#include <string_view>

#include "native/screen.h"
#include "ui/colors.h"
#include "ui/rect.h"

namespace ui {

// What the title bar shows besides the program's name.
struct TitleBar {
    bool wqz = false;     // PC_WQZ = 1: "WQZ Version"
    std::string first_if;  // the first IF's mark, "48 MHz", or empty
    bool help = false;    // HELP: the help file is available
    bool mouse = false;   // ISMOUSE: "[Help]" instead of "F1=Help"
};

class Windows {
public:
    Windows(native::Screen& screen, const Schemes& schemes, bool color)
        : screen_(screen), schemes_(schemes), color_(color) {}

    bool cursor_on = false;  // the CURSOR logical

    int BOX(const Rect& box, std::string_view frame);
    int PAINT(const TitleBar& title);  // the whole main screen
    int PAINT(const PaintArea& area);  // the background under a removed box
    std::string SAVE(const Rect& area);
    int RSTSCR(const Rect& area, const std::string& saved);
    int CURSOR();                  // hides the text cursor
    int CURSOR(int /*any value*/); // shows it
    int REDRAW(const Rect& area);
    // The title bar's first-IF mark, or blanks in its place, so that a change
    // of the first IF shows at once.
    void first_if_mark(std::string_view mark);

private:
    void background(const Rect& cells);

    native::Screen& screen_;
    const Schemes& schemes_;
    bool color_;
};

}  // namespace ui
