// What the title bar shows besides the program's name: the WQZ edition, the
// first IF of the session, and the help label the console offers.
#pragma once
#include "core/rules_common.h"
#include "core/session.h"
#include "ui/ui.h"

namespace screens {

inline ui::TitleBar title_bar(ui::Ui& ui, const core::Session& session) {
    return {session.settings.PC_WQZ == 1, core::first_if_mark(session.run.FIRST_IF), ui.HELP, ui.mouse.ISMOUSE()};
}

}  // namespace screens
