// The program from start-up to its end, with the last line of fault handling.
#pragma once
#include <span>
#include <string>

namespace shell {

struct State;

enum class Ending {
    Quit,   // the shutdown sequence ran
    Usage,  // the usage box was asked for; it stays on the screen
    Fault,  // an error handler ended the program; its report stays on row 0
};

struct Outcome {
    Ending ending;
    int status;
};

Outcome run_program(State& st, std::span<const std::string> arguments);

}  // namespace shell
