// The commands of the File pull-down, which FILE dispatches to.
#pragma once

namespace shell {
struct State;
}

namespace lnk {

void load_file(shell::State& st);  // asks for a data file and makes it the image
void save_file(shell::State& st);  // writes the image to a data file under its name

}  // namespace lnk
