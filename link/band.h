// The Radio pull-down's Band item: the band menu, the confirmation and the
// rewrite of the image for the band chosen.
#pragma once

namespace shell {
struct State;
}

namespace lnk {

// Runs inside RADIO, with its mouse zones and the cursor on.
void change_band(shell::State& st);

}  // namespace lnk
