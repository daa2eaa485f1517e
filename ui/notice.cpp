/*
 * Draws a framed message and blocks until a key comes; CURSOR with an argument shows the text
 * cursor, without one hides it.
 */
#include "ui/notice.h"

#include "ui/ui.h"

namespace ui {

void notice(Ui& ui, std::string_view text, bool cursor) {
    ui.color(&Schemes::SPECIAL4);
    if (cursor) ui.windows.CURSOR(1);
    ui.windows.BOX({7, 23, 10, 56}, ui.frames.DOUBLE);
    ui.screen.say(8, 25, text);
    ui.screen.say_prompt(9, 26, "Press any key to continue...");
    ui.console.wait_key();
    if (cursor) ui.windows.CURSOR();
    ui.color(&Schemes::NORMAL);
}

}  // namespace ui
