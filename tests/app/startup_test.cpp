#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "core/session.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "screens/main_menu.h"
#include "tests/support/env_at.h"
#include "tests/support/program_setup.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace {

using Args = std::vector<std::string>;
using ui::key::ENTER;

// Start-up in an empty directory, on serial devices that do not exist.
class Startup : public ::testing::Test {
protected:
    // Keys scripted at fake times after now, so the timed waits of start-up
    // (2 s settings message, 1 s mouse message) run out first.
    void key_after(int ms, int code = ENTER) { term.key(code, term.monotonic_ms() + ms); }

    bool start(const Args& args, bool display_color = true) {
        st = std::make_unique<support::Program>(pc, app::color_wanted(display_color, args));
        return app::startup(st->ui, st->session, args);
    }
    std::string row(int r, int col = 0, int width = 80) const { return platform::row_text(pc.screen, r, col, width); }

    support::ScratchDir dir;
    support::NoPorts ports;
    platform::Headless term;
    platform::Machine pc{term, term};
    std::unique_ptr<support::Program> st;
};

TEST_F(Startup, WithoutSettingsFileUsesTheDefaultsAfterTheMessage) {
    key_after(10'000);  // help box
    key_after(20'000);  // port box
    std::int64_t t0 = term.monotonic_ms();
    ASSERT_TRUE(start({}));
    EXPECT_EQ(st->session.settings.PC_COM, 2);
    EXPECT_FALSE(st->session.run.VHF());
    EXPECT_FALSE(st->session.run.EHM());
    EXPECT_EQ(st->session.run.FIRST_IF, 45);
    EXPECT_EQ(st->session.settings.PC_MULT + st->session.settings.PC_DUAL + st->session.settings.PC_KALVORI + st->session.settings.PC_WQZ, 0);
    EXPECT_GE(term.monotonic_ms() - t0, 3000);  // 2 s message and 1 s mouse message
    EXPECT_EQ(st->session.MAP, core::DEFAULT_IMAGE(st->session.run));
    EXPECT_FALSE(st->ui.HELP);
}

TEST_F(Startup, ShowsTheMissingHelpAndPortBoxes) {
    support::ScratchDir::write("QBT610.LCL", std::string(1, '\x01'));
    term.key(ENTER, term.monotonic_ms() + 500);  // during the mouse message
    // The next waits are the help box and the port box: stop at the first.
    EXPECT_THROW(start({}), platform::ScriptExhausted);
    EXPECT_EQ(row(8, 25, 31), "Help File: QBT610.HLP not found");
    EXPECT_EQ(row(9, 26, 28), "Press any key to continue...");
}

TEST_F(Startup, APortThatCannotBeOpenedIsReportedWithItsDigit) {
    support::ScratchDir::write("QBT610.LCL", std::string(1, '\x03'));  // port 3 from a damaged byte
    support::ScratchDir::install_help();
    EXPECT_THROW(start({}), platform::ScriptExhausted);
    EXPECT_EQ(row(8, 25, 30), "Problem accessing com port # 3");
    ASSERT_FALSE(term.tones.empty());
    EXPECT_EQ(term.tones.back().first, 100);
}

// A server that refuses the connection: -debug says so on the bottom row.
TEST_F(Startup, ARemoteLineThatCannotBeHadIsReportedWithItsReasonUnderDebug) {
    support::ScratchDir::install_help();
    const support::EnvAt line("QBT610_COM1", "rfc2217://127.0.0.1:1");
    EXPECT_THROW(start({"-c1", "-debug"}), platform::ScriptExhausted);
    EXPECT_EQ(row(8, 25, 30), "Problem accessing com port # 1");
    EXPECT_EQ(row(24, 0, 31), "127.0.0.1:1: connection refused");
}

TEST_F(Startup, UsageBoxEndsStartUpAndHonoursOnlyEarlierSwitches) {
    struct Case {
        Args args;
        bool color;
    };
    const Case cases[] = {{{"-b", "-h"}, false}, {{"-h", "-b"}, true}, {{"-?"}, true}};
    for (const Case& c : cases) {
        EXPECT_FALSE(start(c.args)) << c.args[0];
        EXPECT_EQ(st->ui.COLOR, c.color) << c.args[0];
        EXPECT_EQ(row(7, 18, 44), "Usage:  QBT610 [-h] [-c1/c2] [-48] [-o] [-b]");
        EXPECT_EQ(row(14, 19, 33), "        {LCD monochrome displays}");
        // Bright white on magenta, or bright white on black.
        EXPECT_EQ(pc.screen.at(7, 18).attr, c.color ? 0x5F : 0x0F);
        EXPECT_EQ(pc.screen.cursor_row, 18);
        EXPECT_EQ(pc.screen.cursor_col, 1);
    }
    EXPECT_FALSE(std::filesystem::exists("QBT610.LCL"));
}

TEST_F(Startup, SettingsByteAndSwitchesSetTheRun) {
    support::ScratchDir::install_help();
    support::ScratchDir::write("QBT610.LCL", std::string(1, static_cast<char>(193)));
    key_after(5'000);  // port box
    ASSERT_TRUE(start({"-48", "-o", "-c2", "-c12"}));
    EXPECT_EQ(st->session.settings.PC_COM, 1);
    EXPECT_TRUE(st->session.run.VHF());
    EXPECT_TRUE(st->session.run.EHM());
    EXPECT_EQ(st->session.run.FIRST_IF, 48);
    EXPECT_TRUE(st->session.run.SPLINTER);
    EXPECT_TRUE(st->ui.HELP);
    EXPECT_TRUE(st->ui.console.bound(ui::key::F1));
}

// A whole run: start, quit at once, start again, and the byte in between.
class Runs : public Startup {
protected:
    // Runs the program to its quit: File, Quit, Enter on the offered "Y".
    app::ProgramEnd run_and_quit(const Args& args) {
        support::ScratchDir::install_help();
        key_after(5'000);  // port box
        term.keys({'F'});
        term.key('Q');
        term.key(ENTER);
        st = std::make_unique<support::Program>(pc, true);
        return app::run_program(st->ui, st->session, args);
    }
    int settings_byte() const { return static_cast<unsigned char>(support::ScratchDir::text("QBT610.LCL").at(0)); }
};

TEST_F(Runs, EditionSwitchesAreKeptAndRunSwitchesAreNot) {
    ASSERT_EQ(run_and_quit({"-kalvorin+", "-m+", "-d+", "-wqz+"}).ending, app::Ending::Quit);
    EXPECT_EQ(settings_byte(), 2 + 16);

    ASSERT_EQ(run_and_quit({"-kalvorin-", "-m+", "-48", "-o"}).ending, app::Ending::Quit);
    EXPECT_EQ(settings_byte(), 2 + 4);
    ASSERT_EQ(run_and_quit({}).ending, app::Ending::Quit);
    EXPECT_EQ(st->session.settings.PC_MULT, 1);
    EXPECT_EQ(st->session.run.FIRST_IF, 45);
    EXPECT_FALSE(st->session.run.SPLINTER);
    // The shutdown leaves a clear screen with the cursor shown at the top.
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_TRUE(pc.screen.cursor_visible);
}

TEST_F(Runs, TwelveArgumentsLookOnlyAtTheFirstTen) {
    Args args(10, "-x");
    args.push_back("-m+");
    args.push_back("-c1");
    ASSERT_EQ(run_and_quit(args).ending, app::Ending::Quit);
    EXPECT_EQ(settings_byte(), 2);
}

}  // namespace
