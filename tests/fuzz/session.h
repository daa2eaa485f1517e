// What the screen-level fuzz targets share: the program's state on the
// headless terminal, set up as start-up leaves it.
#pragma once
#include "check.h"
#include "core/image.h"
#include "core/session.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/program_setup.h"
#include "ui/ui.h"

namespace fuzz {

// The whole program on a headless terminal; a wait on a dry script gives up
// after a few seconds of fake time, which a target reads as a hang.
struct Program {
    explicit Program(bool color = true) : term(color, true), pc(term, term), ui(pc, color), session(&pc) {
        term.idle_limit_ms = 5000;
        support::as_after_startup(ui, session);
    }

    platform::Headless term;
    platform::Machine pc;
    ui::Ui ui;
    core::Session session;
};

}  // namespace fuzz
