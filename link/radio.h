// The Radio pull-down's commands: RCHOICE 1 send, 2 receive, 3 band.
#pragma once

namespace shell {
struct State;
}

namespace lnk {
void RADIO(shell::State& st);
}  // namespace lnk
