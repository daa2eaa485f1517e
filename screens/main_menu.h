// The main menu: the menu bar, its four pull-downs, the port change and the
// quit dialog.
#pragma once
#include "screens/screen.h"

namespace screens {

// Runs until the user confirms Quit; the shutdown sequence is the caller's.
void main_menu(ui::Ui& ui, core::Session& session);

}  // namespace screens
