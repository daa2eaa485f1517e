// The main menu: the menu bar, its four pull-downs, the port change and the
// quit dialog.
#pragma once
#include "screens/screen.h"

namespace screens {

// The choice variables: each menu opens on the item chosen last, and on the
// first after Esc (0). The program keeps them for the whole run.
struct Choices {
    int CHOICE = 0;   // the menu bar: 1 File, 2 Data, 3 Radio, 4 Help
    int MCHOICE = 0;  // the File pull-down, 1 to 5
    int DCHOICE = 0;  // the Data pull-down, 1 or 2
    int RCHOICE = 0;  // the Radio pull-down, 1 to 3
    int HCHOICE = 0;  // the Help pull-down, 1 or 2
};

// Runs until the user confirms Quit; the shutdown sequence is the caller's.
void main_menu(ui::Ui& ui, core::Session& session, Choices& choices);

}  // namespace screens
