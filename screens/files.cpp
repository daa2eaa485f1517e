/*
 * Passes the File pull-down's numbers to load, save and print. Numbers 3 and 5 do nothing here:
 * the main menu handles them itself.
 */
#include "screens/files.h"

#include "core/session.h"
#include "screens/file_commands.h"
#include "screens/report.h"
#include "ui/ui.h"

namespace screens {

void FILE(ui::Ui& ui, core::Session& session, int MCHOICE) {
    switch (MCHOICE) {
    case 1: load_file(ui, session); break;
    case 2: save_file(ui, session); break;
    case 4: print_configuration(ui, session); break;
    default: break;
    }
}

}  // namespace screens
