// qbt610: builds the real terminal, the clocks and the program state, and runs
// the program from start-up to its end.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/shell_words.h"
#include "app/startup.h"
#include "core/session.h"
#include "platform/machine.h"
#include "platform/ncurses_terminal.h"
#include "platform/system_clock.h"
#include "screens/startup_screens.h"
#include "ui/errors.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const auto answer = app::answer_shell_words(arguments)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    try {
        platform::NcursesTerminal terminal;
        platform::SystemClock clock;
        platform::Machine machine(terminal, clock);
        const bool color = app::color_wanted(terminal.color(), arguments);
        // The black and white schemes keep to the terminal's own colours.
        if (!color) terminal.use_monochrome();
        ui::Ui ui(machine, color);
        core::Session session(&machine);
        app::ProgramEnd outcome = app::run_program(ui, session, arguments);
        // The usage box and a fault report stay on the terminal after the end.
        if (outcome.ending == app::Ending::Usage) terminal.keep_on_exit(machine.screen, screens::USAGE_LAST_ROW);
        if (outcome.ending == app::Ending::Fault) terminal.keep_on_exit(machine.screen, ui::REPORT_ROW);
        terminal.restore();
        return outcome.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qbt610: %s\n", e.what());
        return 1;
    }
}
