#include "shell/notice.h"

#include <string>

#include "shell/beep.h"
#include "shell/state.h"

namespace shell {

void notice(State& st, std::string_view text, bool cursor) {
    st.color(&Schemes::SPECIAL4);
    if (cursor) st.win.CURSOR(1);
    st.win.BOX(7, 23, 10, 56, st.frames.DOUBLE);
    st.scr.say(8, 25, text);
    st.scr.say(9, 26, "Press any key to continue...");
    st.con.wait_key();
    if (cursor) st.win.CURSOR();
    st.color(&Schemes::NORMAL);
}

int open_port(State& st) {
    return st.port.TP_OPEN(st.settings.PC_COM, "", "", 300, 8, "N", 1);
}

void report_port_failure(State& st) {
    fault_beep(st);
    notice(st, "Problem accessing com port # " + std::to_string(st.settings.PC_COM), true);
    st.win.PAINT(7, 20, 11, 60);
}

}  // namespace shell
