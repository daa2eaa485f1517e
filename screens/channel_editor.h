// The channel editor: one channel record in the " Frequency Data " window, its
// frequencies and tones written back into the image on every key.
#pragma once
#include "screens/screen.h"

namespace screens {

// Data, Frequencies: channel 1 (or all 14 with the multi-channel edition)
// until Esc; the image holds every completed entry.
void edit_channels(ui::Ui& ui, core::Session& session);

}  // namespace screens
