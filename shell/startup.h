// Start-up: from launch to the first display of the main menu.
#pragma once
#include <span>
#include <string>

namespace shell {

struct State;

// The usage box's frame ends on this row; its shadow lies on the row below,
// the last of the screen that the box takes.
constexpr int USAGE_BOX_BOTTOM = 16;
constexpr int USAGE_LAST_ROW = USAGE_BOX_BOTTOM + 1;

// The colour schemes are in use when the display shows colours and no -B
// switch asks for black and white.
bool color_wanted(bool display_color, std::span<const std::string> arguments);

// Runs the start-up steps. False when the usage box ended the program (the
// box stays on the screen); true when the main menu is to run.
bool startup(State& st, std::span<const std::string> arguments);

}  // namespace shell
