// What the bash completion offers, answered from the command table so that
// a command's options and their values are written down once.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "tools/image/cli.h"

namespace image_tool {

// words: those after the program's name, as the shell split them without
// its "=" words, the last the one being completed with its quoting removed.
// The answer: the words that begin with it, or one "@KIND" line (as in
// Command::operands) for names the shell lists itself; nothing for free text.
std::vector<std::string> completions(std::span<const cli::Command> commands, std::span<const std::string> words);

}  // namespace image_tool
