// The common data editor: the repeater-wide settings of the image as a
// light-bar menu of lines in the " Common Data " window.
#pragma once
#include <string_view>

namespace shell {
struct Settings;
struct State;
}  // namespace shell

namespace model {

// Data, Common Data: the settings are decoded on opening and written back
// into the image when the menu is left with Esc.
void edit_common(shell::State& st);

// The help topic of the line the editor puts on a row for these editions;
// empty when it puts none there. The help viewer asks it for the menu's
// highlighted row (the wait's variable is "COMCHOICE").
std::string_view common_help_topic(const shell::Settings& settings, int row);

}  // namespace model
