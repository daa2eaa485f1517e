// The main menu: the menu bar, its four pull-downs, the port change, the quit
// dialog and the shutdown sequence.
#pragma once

namespace shell {

struct State;

// Runs until the user quits; returns after the shutdown sequence.
void main_menu(State& st);

}  // namespace shell
