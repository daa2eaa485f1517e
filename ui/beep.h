// The program's two short tones: a warning (1000 Hz) and a fault (100 Hz),
// each 5 timer ticks long.
#pragma once
#include "ui/ui.h"

namespace ui {

inline constexpr int BEEP_TICKS = 5;

inline void warning_beep(Ui& ui) { ui.machine.tone(1000, BEEP_TICKS); }
inline void fault_beep(Ui& ui) { ui.machine.tone(100, BEEP_TICKS); }

}  // namespace ui
