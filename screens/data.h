// The Data pull-down's commands: DCHOICE 1 the channel editor, 2 the common data editor.
#pragma once
#include "screens/screen.h"

namespace screens {
void DATA(ui::Ui& ui, core::Session& session, int DCHOICE);
}  // namespace screens
