// The ports command: every serial device of the machine, the stable name
// first, and whether this user can open it now.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "platform/serial_ports.h"
#include "tools/image/cli.h"

namespace image_tool {

// A port a block: its names, what sits behind it, whether it opens.
void write_ports(const std::vector<platform::SerialPortInfo>& ports, std::ostream& out);

// DONE also when there is none to list, which is said on standard error.
int ports_main(const cli::Call& call);

}  // namespace image_tool
