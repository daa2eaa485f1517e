/*
 * Opens the port the settings name and reports failure, then repaints an area slightly larger than
 * the notice box.
 */
#include "shell/port.h"

#include <string>

#include "shell/beep.h"
#include "shell/notice.h"
#include "shell/state.h"

namespace shell {

int open_port(State& st) {
    return st.port.TP_OPEN(st.settings.PC_COM, "", "", 300, 8, "N", 1);
}

void report_port_failure(State& st) {
    fault_beep(st);
    notice(st, "Problem accessing com port # " + std::to_string(st.settings.PC_COM), true);
    st.win.PAINT(7, 20, 11, 60);
}

}  // namespace shell
