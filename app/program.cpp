#include "app/program.h"

#include "app/settings.h"
#include "app/startup.h"
#include "core/session.h"
#include "ui/errors.h"
#include "ui/ui.h"

namespace app {

namespace {

void shutdown(ui::Ui& ui, core::Session& session) {
    ui.mouse.MRESET();
    ui.timer.UN_CLOCK();
    ui.CLOCK = false;
    write_settings_file(settings_byte(session.settings, session.run));
    if (ui.HELP_HANDL >= 0) ui.files.F_CLOSE(ui.HELP_HANDL);
    ui.HELP_HANDL = -1;
    ui.windows.CURSOR(1);
    ui::set_color(ui.screen, "");
    ui.screen.clear(0, 0, 24, 79);
    ui.screen.set_cursor(0, 0);
    ui.timer.REST_TIMER();
}

}  // namespace

void run_main_menu(ui::Ui& ui, core::Session& session, screens::Choices& choices) {
    screens::main_menu(ui, session, choices);
    shutdown(ui, session);
}

ProgramEnd run_program(ui::Ui& ui, core::Session& session, std::span<const std::string> arguments) {
    try {
        if (!startup(ui, session, arguments)) return {Ending::Usage, 0};
        screens::Choices choices;  // kept over a retry: the menus open where they were
        // A fault that reaches this level has no operation of its own to try
        // again; a retry takes the user back to the main menu.
        for (;;) {
            try {
                run_main_menu(ui, session, choices);
                return {Ending::Quit, 0};
            } catch (const ui::ProgramEnd&) {
                throw;
            } catch (const std::exception& fault) {
                ui::report_fault(ui, fault);
            }
        }
    } catch (const ui::ProgramEnd& end) {
        return {Ending::Fault, end.status};
    } catch (const std::exception& fault) {
        // A fault during start-up: reported the same way, and it ends the run.
        try {
            ui::report_fault(ui, fault);
        } catch (const ui::ProgramEnd& end) {
            return {Ending::Fault, end.status};
        }
        return {Ending::Fault, 1};
    }
}

}  // namespace app
