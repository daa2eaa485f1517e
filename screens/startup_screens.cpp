/*
 * Writes the start-up texts straight to fixed screen positions: the usage box, the notes on
 * settings and mouse, and the help-file notice. The functions keep no state of their own and can
 * be called independently.
 */
#include "screens/startup_screens.h"

#include <array>

#include "ui/notice.h"
#include "ui/ui.h"

namespace screens {

namespace {

struct Line {
    int row;
    int col;
    const char* text;
};

// Positions are absolute, so a text must fit the frame usage_box draws: the first starts at column
// 18, has 44 characters and ends at column 61, left of the edge at 72.
constexpr std::array<Line, 7> USAGE_LINES{{
    {7, 18, "Usage:  QBT610 [-h] [-c1/c2] [-48] [-o] [-b]"},
    {9, 19, "-h:     Prints this message"},
    {10, 19, "-c1/c2: Select com1 or com2"},
    {11, 19, "-48:    Change 1st IF to 48 MHz"},
    {12, 19, "-o:     VHF channel step: 6.25 kHz"},
    {13, 19, "-b:     Force black & white mode "},
    {14, 19, "        {LCD monochrome displays}"},
}};

// The mouse kinds MRESET reports, as start-up names them.
const char* mouse_kind(int kind) {
    // An unlisted kind yields an empty text, never null, so mouse_message can pass the result on
    // unchecked.
    switch (kind) {
    case 1: return "Microsoft Mouse Installed";
    case 2: return "Mouse Installed";
    case 3: return "Mouse Systems Mouse Installed";
    default: return "";
    }
}

}  // namespace

void usage_box(ui::Ui& ui) {
    ui.color(&ui::Schemes::SPECIAL4);
    ui.windows.BOX({6, 15, USAGE_BOX_BOTTOM, 72}, ui.frames.DOUBLE);
    for (const Line& l : USAGE_LINES) ui.screen.say(l.row, l.col, l.text);
    ui::set_color(ui.screen, "");
    ui.screen.say(18, 0, " ");
    ui.screen.set_cursor(18, 1);
}

void settings_missing(ui::Ui& ui) {
    ui.screen.say(2, 2, "FILE --> QBT610.LCL not found...Using default settings...");
    ui.console.wait_key(2.0);
}

void mouse_message(ui::Ui& ui, bool present, int kind) {
    ui.screen.say(24, 2, present ? mouse_kind(kind) : "No Mouse Installed");
    ui.console.wait_key(1.0);
}

void help_missing(ui::Ui& ui) { ui::notice(ui, "Help File: QBT610.HLP not found", false); }

}  // namespace screens
