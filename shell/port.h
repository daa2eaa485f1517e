// The serial port of the transfer, opened on PC_COM by start-up and the
// port change, and the notice when it cannot be had.
#pragma once

namespace shell {

struct State;

// Opens the serial port PC_COM names with the line settings of the transfer;
// 0 on success, negative on failure.
int open_port(State& st);

// The fault tone and the notice that the port cannot be had, then the
// background repainted under the box.
void report_port_failure(State& st);

}  // namespace shell
