// The Data pull-down's commands: DCHOICE 1 the channel editor, 2 the common data editor.
#pragma once

namespace shell {
struct State;
}

namespace model {
void DATA(shell::State& st);
}  // namespace model
