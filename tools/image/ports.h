// The ports command: every serial device of the machine, the stable name
// first, and whether this user can open it now.
#pragma once
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace image_tool {

// A port a block: its names, what sits behind it, whether it opens.
void write_ports(const std::vector<platform::SerialPortInfo>& ports, std::ostream& out);

// Exit codes: 0 listed, 1 no serial port found, 2 a wrong command line.
int ports_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);

}  // namespace image_tool
