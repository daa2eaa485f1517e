// Every command of qbt610-image: its words, its options, what its operands
// name, its usage and its entry.
#pragma once
#include <span>

#include "tools/image/cli.h"

namespace image_tool {

std::span<const cli::Command> commands();

}  // namespace image_tool
