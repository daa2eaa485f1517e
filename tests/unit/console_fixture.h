// The console layer on a headless machine, with colours that tell the
// standard, enhanced and unselected parts apart.
#pragma once
#include <string>

#include "native/mouse.h"
#include "native/screen.h"
#include "native/timer.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "ui/console.h"

namespace console_test {

// Black on cyan, yellow on cyan and bright white on blue: three distinct bytes, so a cell's
// attribute shows which part painted it.
constexpr std::uint8_t STANDARD = 0x30;
constexpr std::uint8_t ENHANCED = 0x3E;
constexpr std::uint8_t UNSELECTED = 0x1F;

// Members are built in declaration order and later ones take references to earlier ones, so the
// order must stay.
struct Rig {
    platform::Headless term;
    // The one headless object serves as both terminal and clock.
    platform::Machine machine{term, term};
    native::Screen screen{machine};
    native::Mouse mouse{machine};
    native::Timer timer{machine, screen};
    ui::Console console{machine, screen, mouse};

    Rig() {
        screen.color.standard = STANDARD;
        screen.color.enhanced = ENHANCED;
        screen.color.unselected = UNSELECTED;
        term.idle_limit_ms = 5000;
        mouse.ISMOUSE();
        mouse.MRESET();
        mouse.MUNHIDE();
        mouse.MKEYBOARD(true);
    }

    std::string text(int row, int col, int width) const { return platform::row_text(machine.screen, row, col, width); }
    // The raw attribute byte, to compare with the constants above.
    std::uint8_t attr(int row, int col) const { return machine.screen.at(row, col).attr; }
};

}  // namespace console_test
