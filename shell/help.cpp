#include "shell/help.h"

#include "shell/state.h"

namespace shell {
void HELP(State&) {}
}  // namespace shell
