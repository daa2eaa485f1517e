// The context help viewer: the topic of HELPIDX from the help file, in a framed window.
#pragma once

namespace shell {
struct State;
void HELP(State& st);
}  // namespace shell
