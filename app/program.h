// The program from start-up to its end, with the last line of fault handling.
#pragma once
#include <span>
#include <string>

#include "screens/main_menu.h"

namespace app {

enum class Ending {
    Quit,   // the shutdown sequence ran
    Usage,  // the usage box was asked for; it stays on the screen
    Fault,  // an error handler ended the program; its report stays on row 0
};

struct ProgramEnd {
    Ending ending;
    int status;
};

// The main menu until Quit is confirmed, then the shutdown sequence: the
// mouse reset, the clock removed, the settings byte written, the help file
// closed, the cursor shown on a cleared screen and the timer hook restored.
void run_main_menu(ui::Ui& ui, core::Session& session, screens::Choices& choices);

ProgramEnd run_program(ui::Ui& ui, core::Session& session, std::span<const std::string> arguments);

}  // namespace app
