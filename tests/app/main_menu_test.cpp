#include "app/program.h"
#include "fixture.h"
#include "tests/support/env_at.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;

class MainMenu : public apptest::App {
protected:
    // Runs the menu until the script is used up, for a look at the screen.
    void run_until_idle() { EXPECT_THROW(app::run_main_menu(ui, session, choices), platform::ScriptExhausted); }
    void quit_keys() { term.keys({'F', 'Q', ENTER}); }

    support::ScratchDir dir;
    support::NoPorts ports;
};

TEST_F(MainMenu, EscOnTheBarNeverQuits) {
    term.keys({ESC, ESC, ESC});
    quit_keys();
    app::run_main_menu(ui, session, choices);
    EXPECT_TRUE(std::filesystem::exists("QBT610.LCL"));
    EXPECT_FALSE(ui.CLOCK);
}

TEST_F(MainMenu, TheBarAndClockShow) {
    term.set_time_of_day(13, 5, 9);
    run_until_idle();
    EXPECT_EQ(row(1, 5, 4), "File");
    EXPECT_EQ(row(1, 35, 4), "Help");
    EXPECT_EQ(attr(1, 70), 62);
    EXPECT_TRUE(ui.CLOCK);
}

TEST_F(MainMenu, LeftAndRightMoveBetweenPullDowns) {
    term.keys({'F', LEFT});
    run_until_idle();
    EXPECT_EQ(row(3, 35, 7), "General");
    EXPECT_EQ(row(3, 5, 9), platform::cp437("▒▒▒▒▒▒▒▒▒"));  // File closed again

    term.keys({'H', RIGHT});
    run_until_idle();
    EXPECT_EQ(row(3, 5, 9), "Load File");
}

TEST_F(MainMenu, AClickOnTheBarSwitchesPullDowns) {
    term.keys({'D'});
    term.click(1, 27);  // Radio, press and release together
    run_until_idle();
    EXPECT_EQ(row(3, 25, 4), "Send");
    EXPECT_EQ(row(3, 15, 8), platform::cp437("▒▒▒▒▒▒▒▒"));  // Data closed
}

TEST_F(MainMenu, TheComItemTogglesThePortAndItsLabel) {
    session.settings.PC_COM = 1;
    term.keys({'F', 'C', ENTER});  // the port box waits for a key
    run_until_idle();
    EXPECT_EQ(session.settings.PC_COM, 2);
    EXPECT_EQ(row(5, 5, 5), "Com 2");
    EXPECT_EQ(term.tones.back().first, 100);

    session.settings.PC_COM = 3;  // from a damaged settings byte
    term.keys({'F', 'C', ENTER});
    run_until_idle();
    EXPECT_EQ(session.settings.PC_COM, 1);
}

TEST_F(MainMenu, QuitWithUnsavedDataAsksAgain) {
    struct Case {
        std::vector<int> answer;  // typed into "Quit program anyway:"
        bool quits;
    };
    const Case cases[] = {{{ENTER}, false}, {{'n', ENTER}, false}, {{ESC}, false}, {{'y', ENTER}, true},
                          {{' ', ENTER}, true}};
    // The menu starts with the data saved; F10, bound here, stands for an edit.
    ui.console.bind(F10, [this] { session.SAVED = false; });
    for (const Case& c : cases) {
        std::filesystem::remove("QBT610.LCL");
        term.key(F10);
        quit_keys();
        term.keys(c.answer);
        if (c.quits) {
            app::run_main_menu(ui, session, choices);
        } else {
            run_until_idle();
            EXPECT_EQ(row(7, 5, 4), "Quit") << c.answer[0];  // back in the File pull-down
        }
        EXPECT_EQ(std::filesystem::exists("QBT610.LCL"), c.quits) << c.answer[0];
    }
}

TEST_F(MainMenu, QuitDialogAnswers) {
    term.keys({'F', 'Q', 'N', ENTER});
    run_until_idle();
    EXPECT_EQ(row(12, 24, 30), std::string(30, static_cast<char>(0xB1)));  // the dialog is gone
    EXPECT_EQ(ui.HELPIDX, "~NONE");

    term.keys({'F', 'Q'});
    term.click(5, 5, platform::BUTTON_RIGHT);  // a right click cancels
    run_until_idle();
    EXPECT_FALSE(std::filesystem::exists("QBT610.LCL"));

    term.keys({'F', 'Q'});
    term.click(20, 70);  // a left click away from the help label is Enter: "Y"
    app::run_main_menu(ui, session, choices);
    EXPECT_TRUE(std::filesystem::exists("QBT610.LCL"));
}

}  // namespace
