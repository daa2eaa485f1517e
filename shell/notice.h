// The notice box of start-up and the port change: a framed message in the
// notice colour, answered by any key.
#pragma once
#include <string_view>

namespace shell {

struct State;

// Draws the box over rows 7-10, columns 23-56 with text on row 8 and
// "Press any key to continue..." below, waits for a key and returns in NORMAL.
// With cursor, the text cursor shows while it waits.
void notice(State& st, std::string_view text, bool cursor);

// Opens the serial port PC_COM names with the line settings of the transfer;
// 0 on success, negative on failure.
int open_port(State& st);

// The fault tone and the notice that the port cannot be had, then the
// background repainted under the box.
void report_port_failure(State& st);

}  // namespace shell
