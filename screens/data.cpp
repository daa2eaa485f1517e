/*
 * Sends the Data pull-down's choice to the editor that handles it; any other number, such as 0,
 * returns without effect.
 */
#include "screens/data.h"

#include "core/session.h"
#include "screens/channel_editor.h"
#include "screens/common_editor.h"
#include "ui/ui.h"

namespace screens {

void DATA(ui::Ui& ui, core::Session& session, int DCHOICE) {
    switch (DCHOICE) {
    case 1: edit_channels(ui, session); break;
    case 2: edit_common(ui, session); break;
    default: break;
    }
}

}  // namespace screens
