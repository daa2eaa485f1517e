// The report to a print queue whose server may be broken: every call ends
// within a bound with the clock running, never asks for a password, and a
// report counts as printed only once the server has said it holds the job.
#include <chrono>

#include "fixture.h"
#include "screens/files.h"
#include "screens/report.h"
#include "tests/support/env_at.h"
#include "tests/support/fake_ipp_server.h"
#include "ui/errors.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using Answer = support::FakeIppServer::Answer;
using Behaviour = support::FakeIppServer::Behaviour;

constexpr int PRINT = 4;
// Far beyond the few seconds a call may take, far below the minutes a server
// that never answers held the program before.
constexpr auto BOUND = std::chrono::seconds(30);
// An answer read without a limit takes far more than this from a server that never ends it.
constexpr std::uint64_t SENT_BOUND = 16u << 20;

class PrintQueue : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        const std::function<void()> clock = pc.tick_hook;
        pc.tick_hook = [this, clock] {
            ++ticks;
            if (clock) clock();
        };
    }
    // Runs the print command with the keys, on a server that behaves so;
    // checks that it ended in time, without a password, and, where the server
    // kept it waiting, with the clock running.
    void print_on(const Behaviour& behaviour, const std::vector<int>& keys, bool ends_program = false) {
        server.emplace(behaviour);
        const support::EnvAt at("CUPS_SERVER", server->address());
        term.keys(keys);
        ticks = 0;
        const auto start = std::chrono::steady_clock::now();
        if (ends_program)
            EXPECT_THROW(screens::FILE(ui, session, PRINT), ui::ProgramEnd);
        else
            screens::FILE(ui, session, PRINT);
        EXPECT_LT(std::chrono::steady_clock::now() - start, BOUND);
        const bool waits = behaviour.query == Answer::Silent || behaviour.job == Answer::TakeAndHang;
        if (waits) {
            EXPECT_GT(ticks, 18) << "the clock stood still";
        }
        EXPECT_FALSE(server->saw_authorization());
        EXPECT_LT(server->bytes_sent(), SENT_BOUND);
    }
    int warnings() const {
        return static_cast<int>(std::count_if(term.tones.begin(), term.tones.end(),
                                              [](const auto& t) { return t.first == 1000; }));
    }

    support::EnvAt printer{"QBT610_PRINTER", "cups:fake"};
    std::optional<support::FakeIppServer> server;
    int ticks = 0;
};

TEST_F(PrintQueue, AServerThatFailsTheReadyCheckShowsTheNotReadyBox) {
    const struct {
        const char* what;
        Behaviour behaviour;
    } cases[] = {
        {"silent", {.query = Answer::Silent}},
        {"drops", {.query = Answer::Drop}},
        {"wants a password", {.query = Answer::Unauthorized}},
        {"never ends", {.query = Answer::Endless}},
        {"refuses jobs", {.accepting = false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        term.tones.clear();
        print_on(c.behaviour, {key::ENTER, key::ESC});
        EXPECT_EQ(warnings(), 1) << "one not-ready box, then Esc";
        EXPECT_TRUE(server->jobs().empty());
        EXPECT_TRUE(term.script_done());
    }
}

TEST_F(PrintQueue, AJobTheServerDoesNotConfirmGoesToThePrinterFault) {
    for (const Answer job : {Answer::TakeAndHang, Answer::Drop, Answer::Unauthorized, Answer::Endless}) {
        SCOPED_TRACE(static_cast<int>(job));
        print_on({.job = job}, {key::ENTER, 'n'}, true);
        EXPECT_EQ(row(0, 0, 23), "Proc print_report line ");
        EXPECT_NE(row(0).find(", printer not ready"), std::string::npos);
        EXPECT_EQ(row(0, 65, 12), "Retry? (Y/N)");
        EXPECT_TRUE(server->jobs().empty());
        ui.screen.say(0, 0, std::string(platform::COLS, ' '));
    }
}

// Each report is a document of its own: the second begins on its first sheet
// as the first does, with no form feed to throw out an empty one.
TEST_F(PrintQueue, AGoodServerTakesEachReportAsItsOwnDocument) {
    term.set_date(2024, 3, 7);
    server.emplace(Behaviour{});
    const support::EnvAt at("CUPS_SERVER", server->address());
    term.keys({key::ENTER, key::ENTER});
    screens::FILE(ui, session, PRINT);
    screens::FILE(ui, session, PRINT);

    const std::vector<std::string> jobs = server->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].substr(0, 4), "\r\n\r\n");
    EXPECT_NE(jobs[0].find("╔═══"), std::string::npos);
    EXPECT_EQ(jobs[0].back(), '\f');
    EXPECT_EQ(jobs[1], jobs[0]);
    EXPECT_EQ(warnings(), 0);
}

}  // namespace
