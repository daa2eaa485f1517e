#include "link/files.h"

#include "shell/state.h"

namespace lnk {
void FILE(shell::State&) {}
}  // namespace lnk
