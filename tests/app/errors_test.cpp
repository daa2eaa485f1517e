/*
 * Checks how faults are reported on the top screen row and how they end or resume the program. A
 * fatal handler writes its report and leaves through ui::ProgramEnd; a retryable one asks first,
 * returns true for yes and leaves the same way for no. Most tests hand a handler its FaultSite
 * directly, while raise_fault takes the site from its caller and report_fault turns a caught
 * exception into the matching report.
 */
#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/settings.h"
#include "fixture.h"
#include "tests/support/scratch_dir.h"
#include "screens/title_bar.h"
#include "ui/errors.h"
#include "ui/keys.h"

namespace {

using ui::FaultKind;
using ui::FaultSite;

class Errors : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        term.idle_limit_ms = 2000;
    }
    std::string top_row() { return row_utf8(0); }
    // The text may be at most 80 characters long; a longer one would make the unsigned subtraction
    // wrap to a huge count.
    static std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
    // The report row with "Retry? (Y/N)" written over it at column 65.
    static std::string with_retry(const std::string& s) { return padded(s).substr(0, 65) + "Retry? (Y/N)   "; }
};

TEST_F(Errors, FatalFaultsAreReportedOnTheTopRowAndEndTheProgram) {
    const FaultSite site{"CALC", 12};
    struct Case {
        std::function<void(ui::Ui&)> handler;
        std::string report;
    };
    const Case cases[] = {
        {[&](ui::Ui& s) { ui::EXPR_ERROR(s, site, "zero divide"); }, "Proc CALC line 12, zero divide"},
        {[&](ui::Ui& s) { ui::UNDEF_ERROR(s, site, "undefined identifier", "TOT"); },
         "Proc CALC line 12, undefined identifier TOT"},
        {[&](ui::Ui& s) { ui::MISC_ERROR(s, site, "internal error"); }, "Proc CALC line 12, internal error"},
        {[&](ui::Ui& s) { ui::DB_ERROR(s, site, "database error"); }, "Proc CALC line 12, database error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // The title bar is painted first, so cells that the report fails to blank would show in
        // the comparison.
        ui.windows.PAINT(screens::title_bar(ui, session));
        try {
            c.handler(ui);
            ADD_FAILURE() << "the handler returned";
        } catch (const ui::ProgramEnd& end) {
            EXPECT_NE(end.status, 0);
        }
        EXPECT_EQ(top_row(), padded(c.report));
        EXPECT_EQ(attr(0, 0), ui.screen.color.standard);
        EXPECT_EQ(attr(0, 79), ui.screen.color.standard);
    }
}

TEST_F(Errors, RetryableFaultsAskAndIgnoreOtherKeys) {
    struct Case {
        const char* what;
        std::function<bool(ui::Ui&)> handler;
        std::string report;
    };
    const Case cases[] = {
        {"open", [](ui::Ui& s) { return ui::OPEN_ERROR(s, {"LOAD", 7}, "open error", "RADIO.QB6"); },
         "Proc LOAD line 7, open error RADIO.QB6 (2)"},
        {"printer", [](ui::Ui& s) { return ui::PRINT_ERROR(s, {"PRINTOUT", 140}); },
         "Proc PRINTOUT line 140, printer not ready"},
    };
    // OPEN_ERROR adds the number of the last file error to its report, so a known one is produced
    // first: ENOENT is the 2 in parentheses.
    ASSERT_EQ(ui.files.F_OPEN("/nonexistent/RADIO.QB6"), -1);  // the last file error: no such file
    ASSERT_EQ(ui.files.last_error(), ENOENT);
    for (const Case& c : cases) {
        for (int yes : {'Y', 'y'}) {
            SCOPED_TRACE(::testing::Message() << c.what << " answered " << char(yes));
            ui.windows.PAINT(screens::title_bar(ui, session));
            // Other keys, even N's neighbours and Esc, leave the question standing.
            term.keys({'x', ui::key::ESC, ui::key::ENTER, 'M'});
            // Running out of keys shows that none of the four was taken as an answer. The handler
            // is then called afresh with the answer alone.
            EXPECT_THROW(c.handler(ui), platform::ScriptExhausted);
            EXPECT_EQ(top_row(), with_retry(c.report));
            term.key(yes);
            EXPECT_TRUE(c.handler(ui));
            EXPECT_EQ(top_row(), padded(""));
            EXPECT_TRUE(term.script_done());
        }
        for (int no : {'N', 'n'}) {
            SCOPED_TRACE(::testing::Message() << c.what << " answered " << char(no));
            term.key(no);
            EXPECT_THROW(c.handler(ui), ui::ProgramEnd);
            EXPECT_EQ(top_row(), with_retry(c.report));
        }
    }
}

TEST_F(Errors, EndingUndoesWhatStartUpInstalledAndWritesNoSettings) {
    const support::ScratchDir scratch;

    int system_ticks = 0;
    pc.tick_hook = [&] { ++system_ticks; };
    // Has to run while the counting hook is the one installed, because the ending puts back
    // whatever was saved here.
    ui.timer.SAVE_TIMER();
    ui.timer.CLOCK(0, 70);
    ui.CLOCK = true;
    ui.windows.CURSOR();
    ASSERT_TRUE(pc.mouse.on_press);

    term.key('n');
    EXPECT_THROW(ui::PRINT_ERROR(ui, {"PRINTOUT", 3}), ui::ProgramEnd);

    EXPECT_FALSE(pc.mouse.on_press);  // no click handler
    ASSERT_TRUE(pc.tick_hook);
    // Ticks may have been counted before the ending, so the count begins again. Two seconds then
    // pass, which a clock still running would show in its cells.
    system_ticks = 0;
    const std::string clock_cells = row(0, 70, 10);
    term.advance(2000);
    pc.tick_hook();
    EXPECT_EQ(system_ticks, 1);  // the hook saved at start-up is back, alone
    EXPECT_EQ(row(0, 70, 10), clock_cells);
    EXPECT_TRUE(pc.screen.cursor_visible);
    EXPECT_FALSE(std::filesystem::exists(app::SETTINGS_FILE));
}

// Nothing was saved here, so putting back a saved hook would lose the one installed; one tick must
// still reach it.
TEST_F(Errors, WithoutTheClockTheEndingLeavesTheTickHookAlone) {
    int ticks = 0;
    pc.tick_hook = [&] { ++ticks; };
    EXPECT_THROW(ui::MISC_ERROR(ui, {"MAIN", 0}, "boom"), ui::ProgramEnd);
    ASSERT_TRUE(pc.tick_hook);
    pc.tick_hook();
    EXPECT_EQ(ticks, 1);
}

void raising_procedure(int& line) {
    // Must stay directly above the raise_fault call, which it takes to be on the next line;
    // anything put between them, even a comment, makes the expected number wrong.
    line = __LINE__ + 1;
    ui::raise_fault(FaultKind::UNDEF, "undefined identifier", "PC_FOO");
}

TEST_F(Errors, AFaultNamesTheProcedureAndLineItWasRaisedIn) {
    int line = 0;
    try {
        raising_procedure(line);
        FAIL() << "no fault";
    } catch (const ui::Fault& f) {
        EXPECT_EQ(f.kind, FaultKind::UNDEF);
        EXPECT_STREQ(f.what(), "undefined identifier");
        EXPECT_EQ(f.name, "PC_FOO");
        EXPECT_EQ(f.site.procedure, "raising_procedure");
        EXPECT_EQ(f.site.line, line);
    }
}

TEST(ProcedureName, IsTheBareNameOfTheSignature) {
    // Return type, namespaces and parameters are dropped, and the spaces and comma in
    // std::pair<int, int> must not be mistaken for the start of the name. A lambda goes by the
    // function around it; lambdas and unnamed namespaces come in more than one spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"void screens::FILE(ui::Ui&, core::Session&)", "FILE"},
        {"void ui::HELP(State&)::<lambda()>", "HELP"},
        {"auto ui::HELP(State &)::(anonymous class)::operator()() const", "HELP"},
        {"int {anonymous}::helper(int)", "helper"},
        {"int (anonymous namespace)::helper(int)", "helper"},
        {"std::pair<int, int> core::split(std::string_view)", "split"},
        {"int main()", "main"},
        {"main", "main"},
    };
    for (const auto& [signature, name] : cases) EXPECT_EQ(ui::procedure_name(signature), name) << signature;
}

TEST_F(Errors, CaughtExceptionsGoToTheirHandler) {
    struct Case {
        std::function<void()> fault;
        std::string report;
    };
    const Case cases[] = {
        {[] { throw ui::Fault(FaultKind::EXPR, "type mismatch", "", {"ENCODE", 33}); },
         "Proc ENCODE line 33, type mismatch"},
        {[] { throw ui::Fault(FaultKind::DB, "database error", "", {"X", 1}); }, "Proc X line 1, database error"},
        {[] { throw ui::Fault(FaultKind::MISC, "stack overflow", "", {"X", 2}); }, "Proc X line 2, stack overflow"},
        {[] { throw std::bad_alloc(); }, "Proc MAIN line 0, out of memory"},
        {[] { throw std::out_of_range("vector::at"); }, "Proc MAIN line 0, subscript range"},
        {[] { throw std::invalid_argument("stoi"); }, "Proc MAIN line 0, type mismatch"},
        {[] { throw std::domain_error("sqrt"); }, "Proc MAIN line 0, type mismatch"},
        {[] { throw std::runtime_error("serial port gone"); }, "Proc MAIN line 0, serial port gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        try {
            c.fault();
        } catch (const std::exception& e) {
            EXPECT_THROW(ui::report_fault(ui, e), ui::ProgramEnd);
        }
        // The row is not repainted between cases, so each report must also blank the tail of a
        // longer one before it.
        EXPECT_EQ(top_row(), padded(c.report));
    }
}

}  // namespace
