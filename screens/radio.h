// The Radio pull-down's commands: RCHOICE 1 send, 2 receive, 3 band.
#pragma once
#include "screens/screen.h"

namespace screens {
void RADIO(ui::Ui& ui, core::Session& session, int RCHOICE);
}  // namespace screens
