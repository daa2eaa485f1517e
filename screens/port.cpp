/*
 * Names whichever port PC_COM holds at the time of the call and leaves the session unchanged, so
 * report before altering that setting.
 */
#include "screens/port.h"

#include <string>

#include "core/session.h"
#include "ui/beep.h"
#include "ui/notice.h"
#include "ui/ui.h"

namespace screens {

void report_port_failure(ui::Ui& ui, const core::Session& session) {
    ui::fault_beep(ui);
    ui::notice(ui, "Problem accessing com port # " + std::to_string(session.settings.PC_COM), true);
    ui.windows.PAINT(ui::PaintArea::right_exclusive(7, 20, 11, 60));
}

}  // namespace screens
