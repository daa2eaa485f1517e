// The commands of the File pull-down, which FILE dispatches to.
#pragma once
#include "screens/screen.h"

namespace screens {

void load_file(ui::Ui& ui, core::Session& session);  // asks for a data file and makes it the image
void save_file(ui::Ui& ui, core::Session& session);  // writes the image to a data file under its name

}  // namespace screens
