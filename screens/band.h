// The Radio pull-down's Band item: the band menu, the confirmation and the
// rewrite of the image for the band chosen.
#pragma once
#include "screens/screen.h"

namespace screens {

// Runs inside RADIO, with its mouse zones and the cursor on.
void change_band(ui::Ui& ui, core::Session& session);

}  // namespace screens
