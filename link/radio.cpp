#include "link/radio.h"

#include "shell/state.h"

namespace lnk {
void RADIO(shell::State&) {}
}  // namespace lnk
