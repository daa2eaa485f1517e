#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "fixture.h"
#include "shell/errors.h"
#include "shell/keys.h"

namespace {

using shell::FaultKind;
using shell::FaultSite;

class Errors : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        term.idle_limit_ms = 2000;
    }
    std::string top_row() { return row_utf8(0); }
    static std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }
    // The report row with "Retry? (Y/N)" written over it at column 65.
    static std::string with_retry(const std::string& s) { return padded(s).substr(0, 65) + "Retry? (Y/N)   "; }
};

TEST_F(Errors, FatalFaultsAreReportedOnTheTopRowAndEndTheProgram) {
    const FaultSite site{"CALC", 12};
    struct Case {
        std::function<void(shell::State&)> handler;
        std::string report;
    };
    const Case cases[] = {
        {[&](shell::State& s) { shell::EXPR_ERROR(s, site, "zero divide"); }, "Proc CALC line 12, zero divide"},
        {[&](shell::State& s) { shell::UNDEF_ERROR(s, site, "undefined identifier", "TOT"); },
         "Proc CALC line 12, undefined identifier TOT"},
        {[&](shell::State& s) { shell::MISC_ERROR(s, site, "internal error"); }, "Proc CALC line 12, internal error"},
        {[&](shell::State& s) { shell::DB_ERROR(s, site, "database error"); }, "Proc CALC line 12, database error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        st.win.PAINT(st.title());
        try {
            c.handler(st);
            ADD_FAILURE() << "the handler returned";
        } catch (const shell::ProgramEnd& end) {
            EXPECT_NE(end.status, 0);
        }
        EXPECT_EQ(top_row(), padded(c.report));
        EXPECT_EQ(attr(0, 0), st.scr.color.standard);
        EXPECT_EQ(attr(0, 79), st.scr.color.standard);
    }
}

TEST_F(Errors, RetryableFaultsAskAndIgnoreOtherKeys) {
    struct Case {
        const char* what;
        std::function<bool(shell::State&)> handler;
        std::string report;
    };
    const Case cases[] = {
        {"open", [](shell::State& s) { return shell::OPEN_ERROR(s, {"LOAD", 7}, "open error", "RADIO.QB6"); },
         "Proc LOAD line 7, open error RADIO.QB6 (2)"},
        {"printer", [](shell::State& s) { return shell::PRINT_ERROR(s, {"PRINTOUT", 140}); },
         "Proc PRINTOUT line 140, printer not ready"},
    };
    ASSERT_EQ(st.files.F_OPEN("/nonexistent/RADIO.QB6"), -1);  // the last file error: no such file
    ASSERT_EQ(st.files.last_error(), ENOENT);
    for (const Case& c : cases) {
        for (int yes : {'Y', 'y'}) {
            SCOPED_TRACE(::testing::Message() << c.what << " answered " << char(yes));
            st.win.PAINT(st.title());
            // Other keys, even N's neighbours and Esc, leave the question standing.
            term.keys({'x', shell::key::ESC, shell::key::ENTER, 'M'});
            EXPECT_THROW(c.handler(st), platform::ScriptExhausted);
            EXPECT_EQ(top_row(), with_retry(c.report));
            term.key(yes);
            EXPECT_TRUE(c.handler(st));
            EXPECT_EQ(top_row(), padded(""));
            EXPECT_TRUE(term.script_done());
        }
        for (int no : {'N', 'n'}) {
            SCOPED_TRACE(::testing::Message() << c.what << " answered " << char(no));
            term.key(no);
            EXPECT_THROW(c.handler(st), shell::ProgramEnd);
            EXPECT_EQ(top_row(), with_retry(c.report));
        }
    }
}

TEST_F(Errors, EndingUndoesWhatStartUpInstalledAndWritesNoSettings) {
    const std::filesystem::path was = std::filesystem::current_path();
    char pattern[] = "/tmp/qbt610-errors-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::current_path(pattern);

    int system_ticks = 0;
    pc.tick_hook = [&] { ++system_ticks; };
    st.timer.SAVE_TIMER();
    st.timer.CLOCK(0, 70);
    st.CLOCK = true;
    st.win.CURSOR();
    ASSERT_TRUE(pc.mouse.on_press);

    term.key('n');
    EXPECT_THROW(shell::PRINT_ERROR(st, {"PRINTOUT", 3}), shell::ProgramEnd);

    EXPECT_FALSE(pc.mouse.on_press);  // no click handler
    EXPECT_FALSE(st.timer.hooked());
    ASSERT_TRUE(pc.tick_hook);
    system_ticks = 0;
    const std::string clock_cells = row(0, 70, 10);
    term.advance(2000);
    pc.tick_hook();
    EXPECT_EQ(system_ticks, 1);  // the hook saved at start-up is back, alone
    EXPECT_EQ(row(0, 70, 10), clock_cells);
    EXPECT_TRUE(pc.screen.cursor_visible);
    EXPECT_FALSE(std::filesystem::exists(shell::SETTINGS_FILE));

    std::filesystem::current_path(was);
    std::filesystem::remove_all(pattern);
}

TEST_F(Errors, WithoutTheClockTheEndingLeavesTheTickHookAlone) {
    int ticks = 0;
    pc.tick_hook = [&] { ++ticks; };
    EXPECT_THROW(shell::MISC_ERROR(st, {"MAIN", 0}, "boom"), shell::ProgramEnd);
    ASSERT_TRUE(pc.tick_hook);
    pc.tick_hook();
    EXPECT_EQ(ticks, 1);
}

void raising_procedure(int& line) {
    line = __LINE__ + 1;
    shell::raise_fault(FaultKind::UNDEF, "undefined identifier", "PC_FOO");
}

TEST_F(Errors, AFaultNamesTheProcedureAndLineItWasRaisedIn) {
    int line = 0;
    try {
        raising_procedure(line);
        FAIL() << "no fault";
    } catch (const shell::Fault& f) {
        EXPECT_EQ(f.kind, FaultKind::UNDEF);
        EXPECT_STREQ(f.what(), "undefined identifier");
        EXPECT_EQ(f.name, "PC_FOO");
        EXPECT_EQ(f.site.procedure, "raising_procedure");
        EXPECT_EQ(f.site.line, line);
    }
}

TEST(ProcedureName, IsTheBareNameOfTheSignature) {
    const std::pair<const char*, const char*> cases[] = {
        {"void lnk::FILE(shell::State&)", "FILE"},
        {"void shell::HELP(State&)::<lambda()>", "HELP"},
        {"auto shell::HELP(State &)::(anonymous class)::operator()() const", "HELP"},
        {"int {anonymous}::helper(int)", "helper"},
        {"int (anonymous namespace)::helper(int)", "helper"},
        {"std::pair<int, int> model::split(std::string_view)", "split"},
        {"int main()", "main"},
        {"main", "main"},
    };
    for (const auto& [signature, name] : cases) EXPECT_EQ(shell::procedure_name(signature), name) << signature;
}

TEST_F(Errors, CaughtExceptionsGoToTheirHandler) {
    struct Case {
        std::function<void()> fault;
        std::string report;
    };
    const Case cases[] = {
        {[] { throw shell::Fault(FaultKind::EXPR, "type mismatch", "", {"ENCODE", 33}); },
         "Proc ENCODE line 33, type mismatch"},
        {[] { throw shell::Fault(FaultKind::DB, "database error", "", {"X", 1}); }, "Proc X line 1, database error"},
        {[] { throw shell::Fault(FaultKind::MISC, "stack overflow", "", {"X", 2}); }, "Proc X line 2, stack overflow"},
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
            EXPECT_THROW(shell::report_fault(st, e), shell::ProgramEnd);
        }
        EXPECT_EQ(top_row(), padded(c.report));
    }
}

TEST_F(Errors, ARetriedOperationRunsAgain) {
    int runs = 0;
    term.key('Y');
    shell::with_fault_handlers(st, [&] {
        if (++runs == 1) shell::raise_fault(FaultKind::OPEN, "open error", "QBT610.LCL");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(top_row(), padded(""));

    // Refused, the program ends; a test script running dry is no fault of the program.
    term.key('N');
    EXPECT_THROW(shell::with_fault_handlers(st, [] { shell::raise_fault(FaultKind::PRINT, ""); }),
                 shell::ProgramEnd);
    EXPECT_THROW(shell::with_fault_handlers(st, [&] { st.con.wait_key(); }), platform::ScriptExhausted);
}

}  // namespace
