#include "shell/program.h"

#include "shell/errors.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace shell {

Outcome run_program(State& st, std::span<const std::string> arguments) {
    try {
        if (!startup(st, arguments)) return {Ending::Usage, 0};
        // A fault that reaches this level has no operation of its own to try
        // again; a retry takes the user back to the main menu.
        for (;;) {
            try {
                main_menu(st);
                return {Ending::Quit, 0};
            } catch (const ProgramEnd&) {
                throw;
            } catch (const std::exception& fault) {
                report_fault(st, fault);
            }
        }
    } catch (const ProgramEnd& end) {
        return {Ending::Fault, end.status};
    } catch (const std::exception& fault) {
        // A fault during start-up: reported the same way, and it ends the run.
        try {
            report_fault(st, fault);
        } catch (const ProgramEnd& end) {
            return {Ending::Fault, end.status};
        }
        return {Ending::Fault, 1};
    }
}

}  // namespace shell
