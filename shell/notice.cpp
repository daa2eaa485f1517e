/*
 * Shows a framed message and blocks until a key comes. It leaves the colour at NORMAL, whatever it
 * was before.
 */
#include "shell/notice.h"

#include "shell/state.h"

namespace shell {

void notice(State& st, std::string_view text, bool cursor) {
    st.color(&Schemes::SPECIAL4);
    if (cursor) st.win.CURSOR(1);
    st.win.BOX(7, 23, 10, 56, st.frames.DOUBLE);
    st.scr.say(8, 25, text);
    st.scr.say_prompt(9, 26, "Press any key to continue...");
    st.con.wait_key();
    if (cursor) st.win.CURSOR();
    st.color(&Schemes::NORMAL);
}

}  // namespace shell
