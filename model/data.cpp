/*
 * Runs the editor that DCHOICE selects, ignoring other values, and clears SAVED, which it never
 * sets, when the image changed.
 */
#include "model/data.h"

#include "model/channel_editor.h"
#include "model/common_editor.h"
#include "shell/state.h"

namespace model {

void DATA(shell::State& st) {
    switch (st.DCHOICE) {
    case 1: edit_channels(st); break;
    case 2: edit_common(st); break;
    default: break;
    }
}

void mark_changes(shell::State& st, const Image& before) {
    if (st.MAP != before) st.SAVED = false;
}

}  // namespace model
