// The two words a shell user tries first, answered on standard output before
// the terminal is taken: --help and --version. The program's own switches
// (-h, -c1, ...) know neither, and take them as words to ignore.
#pragma once
#include <optional>
#include <span>
#include <string>

namespace app {

// What to print when one of the words came (before a "--"), else nothing.
// No stream library here: it would cost the program's start-up memory.
std::optional<std::string> answer_shell_words(std::span<const std::string> arguments);

}  // namespace app
