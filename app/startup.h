// Start-up: from launch to the first display of the main menu.
#pragma once
#include <span>
#include <string>

#include "screens/screen.h"

namespace app {

// The colour schemes are in use when the display shows colours and no -B
// switch asks for black and white.
bool color_wanted(bool display_color, std::span<const std::string> arguments);

// Runs the start-up steps. False when the usage box ended the program (the
// box stays on the screen); true when the main menu is to run.
bool startup(ui::Ui& ui, core::Session& session, std::span<const std::string> arguments);

}  // namespace app
