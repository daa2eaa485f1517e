// The whole program's state on a headless console, as start-up leaves it,
// for the tests that drive its screens: scripted keys and clicks on the
// console's fake clock, cells read back as CP437 text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/session.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "screens/main_menu.h"
#include "tests/support/program_setup.h"
#include "ui/ui.h"

namespace support {

template <class Terminal>
class ProgramRig : public ::testing::Test {
protected:
    explicit ProgramRig(bool color = true, bool mouse = true)
        : term(color, mouse), pc(term, term), ui(pc, color), session(&pc) {}

    void SetUp() override { as_after_startup(ui, session); }

    // Row r as CP437 bytes, or a part of it.
    std::string row(int r, int col = 0, int width = platform::COLS) const {
        return platform::row_text(pc.screen, r, col, width);
    }
    // Row r as UTF-8, for readable failure messages.
    std::string row_utf8(int r, int col = 0, int width = platform::COLS) const {
        return platform::utf8_of(row(r, col, width));
    }
    int attr(int r, int c) const { return pc.screen.at(r, c).attr; }

    Terminal term;
    platform::Machine pc;
    ui::Ui ui;
    core::Session session;
    screens::Choices choices;  // as the program keeps them between runs of the menu
};

}  // namespace support
