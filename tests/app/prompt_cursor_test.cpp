// Where the text cursor stands while a notice or a question waits for its key:
// shown, just after the prompt's text, as the terminal shows it at that wait.
#include <functional>

#include "app/startup.h"
#include "fixture.h"
#include "platform/printer.h"
#include "screens/main_menu.h"
#include "tests/support/env_at.h"
#include "tests/support/scratch_dir.h"
#include "ui/errors.h"
#include "ui/keys.h"

namespace {

using support::EnvAt;
using support::ScratchDir;

class PromptCursor : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        ScratchDir::install_help();
        ScratchDir::write("QBT610.LCL", std::string(1, '\x02'));
        session.printer.status_source = [] { return platform::PRINTER_READY; };
    }

    ScratchDir dir;
    support::NoPorts ports;
    EnvAt printer{"QBT610_PRINTER", "/dev/full"};  // ready, and takes no byte
};

TEST_F(PromptCursor, StandsJustAfterThePromptWhileItWaits) {
    using namespace ui::key;
    const std::string press = "Press any key to continue...";  // at row 9, column 26
    const std::string retry = "Retry? (Y/N)";                  // at row 0, column 65
    struct Case {
        const char* what;
        std::function<void()> run_to_the_wait;
        const std::string& prompt;
        int row;
        int col;
    };
    const Case cases[] = {
        {"port box at start-up", [&] { app::startup(ui, session, {}); }, press, 9, 54},
        {"port box of the Com item", [&] { term.keys({'F', 'C'}); screens::main_menu(ui, session, choices); }, press, 9, 54},
        {"printer fault", [&] { term.keys({'F', 'P', ENTER}); screens::main_menu(ui, session, choices); }, retry, 0, 77},
        {"open fault",
         [&] {
             // Where a pull-down item leaves it.
             ui.windows.CURSOR(1);
             ui.screen.set_cursor(5, 5);
             ui::OPEN_ERROR(ui, {"LOAD", 7}, "open error", "RADIO.QB6");
         },
         retry, 0, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.run_to_the_wait(), platform::ScriptExhausted);
        const int width = static_cast<int>(c.prompt.size());
        ASSERT_EQ(platform::row_text(term.shown, c.row, c.col - width, width), c.prompt) << "not that wait";
        EXPECT_TRUE(term.shown.cursor_visible);
        EXPECT_EQ(term.shown.cursor_row, c.row);
        EXPECT_EQ(term.shown.cursor_col, c.col);
    }
}

}  // namespace
