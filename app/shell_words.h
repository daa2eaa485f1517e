// The two words a shell user tries first, answered on standard output before
// the terminal is taken: --help and --version. The program's own switches
// (-h, -c1, ...) know neither, and take them as words to ignore.
#pragma once
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace app {

// The exit status when one of the words came (before a "--"), else nothing.
std::optional<int> answer_shell_words(std::span<const std::string> arguments, std::ostream& out);

}  // namespace app
