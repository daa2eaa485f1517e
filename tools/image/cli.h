// The command line every qbt610-image command reads, in the GNU manner:
// getopt_long, "--opt=value" and "--opt value", unique prefixes of long
// names, options and operands in any order, "--" ending the options, and
// -h/--help and --version known to every command.
#pragma once
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/image/exit_status.h"

namespace image_tool::cli {

inline constexpr std::string_view PROGRAM = "qbt610-image";

// One option of a command: its long name without the dashes, whether it
// takes a value, and a one-letter form (0 for none).
struct Option {
    std::string_view name;
    bool takes_value = false;
    char letter = 0;
    // What completion offers for its value: the words it may be ("vhf uhf
    // 800"), or names the shell lists (see Command::operands); empty for
    // free text.
    std::string_view values = {};
};

constexpr Option flag(std::string_view name, char letter = 0) { return {name, false, letter}; }
constexpr Option valued(std::string_view name, std::string_view values = {}) { return {name, true, 0, values}; }

// A command's options, written out in its row of the table: held by value,
// since a braced list in a constant row has nowhere else to live.
class Options {
public:
    static constexpr std::size_t MOST = 12;  // import's eleven, and one to spare

    constexpr Options(std::initializer_list<Option> list) : size_(list.size()) {
        if (list.size() > MOST) throw "more options than a command holds";  // stops the compiler
        std::copy(list.begin(), list.end(), items_.begin());
    }
    constexpr const Option* begin() const { return items_.data(); }
    constexpr const Option* end() const { return items_.data() + size_; }
    constexpr const Option* data() const { return items_.data(); }
    constexpr std::size_t size() const { return size_; }

private:
    std::array<Option, MOST> items_{};
    std::size_t size_ = 0;
};

// The words of one command as getopt_long read them.
struct Args {
    std::vector<std::pair<std::string, std::string>> given;  // long name and value ("" for a flag), in order
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The value given last: a later option overrides an earlier one.
    std::optional<std::string> value(std::string_view name) const;
};

// What parse() makes of the words: the arguments, or the one line that says
// why there are none, in the words glibc's getopt uses ("unrecognized option
// '--x'", "option '--band' requires an argument").
struct Parsed {
    enum Kind { ARGS, HELP, VERSION, ERROR } kind = ARGS;
    Args args;
    std::string error;
};

// words: the command's words after its name. Touches no file.
Parsed parse(std::span<const std::string> words, std::span<const Option> options);

// "qbt610-image: MESSAGE" and the line pointing at the --help of the
// command, or of the program when command is empty; returns TROUBLE, the
// exit status of a wrong command line.
int usage_error(std::ostream& err, std::string_view message, std::string_view command = {});

// "qbt610-image 2.63"
std::string version_line();

// One command's words as parsed, and where its answers go.
struct Call {
    std::string_view command;
    Args args;
    std::ostream& out;
    std::ostream& err;

    // A wrong command line the parser could not tell: a missing operand, a
    // bad value, options that do not go together.
    int usage_error(std::string_view message) const;
};

// The exit statuses a command can give, for its own --help: every command
// ends done or in trouble (2), some also with 1, and those on a serial line
// with the line's own (3 to 6).
struct Gives {
    std::string_view done = "done";    // what its 0 says
    std::string_view different = {};   // what its 1 says; empty: it gives none
    bool line = false;
};

// A command of the program: its name, the options it knows, what its
// operands name, its usage, what runs it on its parsed words and the exit
// statuses it can give.
struct Command {
    std::string_view name;
    Options options;
    // For completion, one word an operand, the last for any after it:
    // "@QB6" data files, "@csv" or "@json" files of that extension, "@file"
    // any file, "@dir" folders, "@device" serial devices; empty for none.
    std::string_view operands;
    // Its usage lines from the program's name on; a line that goes on is
    // indented by 13 blanks.
    std::string_view synopsis;
    // What it does and its options, for its own --help.
    std::string_view details;
    int (*run)(const Call& call);
    Gives gives = {};
};

// The whole usage: every command's synopsis, the words they share and the
// exit statuses.
std::string program_usage(std::span<const Command> commands);
// One command's: its synopsis, its details and the exit statuses it gives.
std::string command_usage(const Command& command);

// Finds the command named by the first word, parses the rest with its
// options and runs it; answers --help and --version given before any
// command, "help COMMAND", and the shell's "--complete WORD..." (completion.h).
int dispatch(std::span<const Command> commands, std::span<const std::string> words, std::ostream& out,
             std::ostream& err);

}  // namespace image_tool::cli
