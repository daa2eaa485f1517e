// The state start-up leaves for the commands, without its screens: the default
// image, the mouse switched on, NORMAL current and the main screen drawn.
#pragma once
#include "model/image.h"
#include "shell/state.h"

namespace apptest {

inline void as_after_startup(shell::State& st) {
    st.MAP = model::DEFAULT_IMAGE(st.run);
    if (st.mouse.ISMOUSE()) {
        st.mouse.MRESET();
        st.mouse.MUNHIDE();
        st.mouse.MKEYBOARD(true);
    }
    st.color(&shell::Schemes::NORMAL);
    st.win.PAINT(st.title());
}

}  // namespace apptest
