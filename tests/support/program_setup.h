// The state start-up leaves for the commands, without its screens: the default
// image, the mouse switched on, NORMAL current and the main screen drawn.
#pragma once
#include "core/image.h"
#include "core/session.h"
#include "screens/title_bar.h"
#include "ui/ui.h"

namespace support {

// The console and the session of one run of the program, as main makes them.
struct Program {
    Program(platform::Machine& pc, bool color) : ui(pc, color), session(&pc) {}
    ui::Ui ui;
    core::Session session;
};

inline void as_after_startup(ui::Ui& ui, core::Session& session) {
    session.MAP = core::DEFAULT_IMAGE(session.run);
    if (ui.mouse.ISMOUSE()) {
        ui.mouse.MRESET();
        ui.mouse.MUNHIDE();
        ui.mouse.MKEYBOARD(true);
    }
    ui.color(&ui::Schemes::NORMAL);
    ui.windows.PAINT(screens::title_bar(ui, session));
}

}  // namespace support
