#include "ui/notice.h"

#include "ui/ui.h"

namespace ui {

void notice(Ui& ui, std::string_view text, bool cursor) {
    ui.color(&Schemes::SPECIAL4);
    if (cursor) ui.win.CURSOR(1);
    ui.win.BOX({7, 23, 10, 56}, ui.frames.DOUBLE);
    ui.scr.say(8, 25, text);
    ui.scr.say_prompt(9, 26, "Press any key to continue...");
    ui.con.wait_key();
    if (cursor) ui.win.CURSOR();
    ui.color(&Schemes::NORMAL);
}

}  // namespace ui
