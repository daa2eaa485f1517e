// The Data pull-down's commands: DCHOICE 1 the channel editor, 2 the common data editor.
#pragma once
#include "model/image.h"

namespace shell {
struct State;
}

namespace model {
void DATA(shell::State& st);

// After an editor's write-back: an image that differs from before is unsaved,
// so Quit and Load ask before it is lost.
void mark_changes(shell::State& st, const Image& before);
}  // namespace model
