// The File pull-down's commands: MCHOICE 1 load, 2 save, 4 print.
#pragma once

namespace shell {
struct State;
}

namespace lnk {
void FILE(shell::State& st);
}  // namespace lnk
