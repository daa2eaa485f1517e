/*
 * A TIOCGWINSZ query in which zero rows or columns count as no answer, like a failed call.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>

namespace platform {

std::optional<TerminalSize> terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
    return TerminalSize{ws.ws_row, ws.ws_col};
}

}  // namespace platform
