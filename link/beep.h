// The short tones of the file and printer boxes.
#pragma once
#include "shell/state.h"

namespace lnk {

inline constexpr int BEEP_TICKS = 5;

inline void beep(shell::State& st) { st.pc.tone(1000, BEEP_TICKS); }        // a warning
inline void fault_beep(shell::State& st) { st.pc.tone(100, BEEP_TICKS); }   // a fault

}  // namespace lnk
