// qbt610: builds the real terminal, the clocks and the program state, and runs
// the program from start-up to its end.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/ncurses_terminal.h"
#include "platform/system_clock.h"
#include "shell/errors.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/state.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        platform::NcursesTerminal terminal;
        platform::SystemClock clock;
        platform::Machine machine(terminal, clock);
        const bool color = shell::color_wanted(terminal.color(), arguments);
        // The black and white schemes keep to the terminal's own colours.
        if (!color) terminal.use_monochrome();
        shell::State st(machine, color);
        shell::Outcome outcome = shell::run_program(st, arguments);
        // The usage box and a fault report stay on the terminal after the end.
        if (outcome.ending == shell::Ending::Usage) terminal.keep_on_exit(machine.screen, shell::USAGE_LAST_ROW);
        if (outcome.ending == shell::Ending::Fault) terminal.keep_on_exit(machine.screen, shell::REPORT_ROW);
        terminal.restore();
        return outcome.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qbt610: %s\n", e.what());
        return 1;
    }
}
