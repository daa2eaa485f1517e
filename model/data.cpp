#include "model/data.h"

#include "shell/state.h"

namespace model {
void DATA(shell::State&) {}
}  // namespace model
