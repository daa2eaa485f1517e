// A fixed name for a device whose own name changes from run to run (the
// slave of a pseudo-terminal).
#pragma once
#include <string>

namespace platform {

// Makes link a symbolic link to target. A symbolic link already at link (left
// by an earlier run) is replaced; any other file there is kept, and false.
bool make_symbolic_link(const std::string& link, const std::string& target);

// Removes link, if it still points at target: another run may have taken
// the name meanwhile.
void remove_symbolic_link(const std::string& link, const std::string& target);

}  // namespace platform
