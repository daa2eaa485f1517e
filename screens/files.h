// The File pull-down's commands: MCHOICE 1 load, 2 save, 4 print.
#pragma once
#include "screens/screen.h"

namespace screens {
void FILE(ui::Ui& ui, core::Session& session, int MCHOICE);
}  // namespace screens
