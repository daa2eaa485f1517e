// The size of the terminal a descriptor is, for output that must fit on it.
#pragma once
#include <optional>

namespace platform {

struct TerminalSize {
    int rows = 24;
    int columns = 80;
};

// None when the descriptor is no terminal or the terminal does not say.
std::optional<TerminalSize> terminal_size(int fd);

}  // namespace platform
