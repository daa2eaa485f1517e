/*
 * Checks the printed report from start to end: the byte stream sent to the printer, the printer
 * position kept in the session, and the screens shown while the printer is not ready or fails.
 * Most tests queue keys on the fake terminal, run the print command through `screens::FILE`, and
 * read back a scratch file that stands in for the printer. The expected bytes are rebuilt from
 * `core::report_lines`, so the tests pin down margins, line ends and form feeds rather than every
 * word. The last two tests leave the program out and check `platform::Printer` and the status byte
 * conversion directly.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "core/encoding.h"
#include "core/report_lines.h"
#include "fixture.h"
#include "platform/printer.h"
#include "screens/files.h"
#include "screens/report.h"
#include "screens/title_bar.h"
#include "tests/support/env_at.h"
#include "tests/support/scratch_dir.h"
#include "ui/errors.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using support::ScratchDir;

constexpr int PRINT = 4;
const std::string LINE_END = "\r\n";
// Set on the fake terminal and also passed to `report_lines`, so the printed form and the expected
// one carry the same date, 03/07/24.
const core::Date DATE{2024, 3, 7};

// Takes a string because a shade character such as "▒" is several bytes in the source's UTF-8,
// which `std::string(n, c)` cannot repeat. Zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class Report : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        term.set_date(DATE.year, DATE.month, DATE.day);
        // An empty file is there from the start, so `printed()` has something to read even when
        // the command is cancelled before sending a byte.
        ScratchDir::write("PRN", support::Bytes{});
    }
    void print() {
        screens::FILE(ui, session, PRINT);
    }
    // The script runs out while the command still waits for a key, so the exception leaves its
    // prompt or box on the screen to be looked at.
    void run_until_waiting() {
        EXPECT_THROW(screens::FILE(ui, session, PRINT), platform::ScriptExhausted);
    }
    std::string printed() const {
        const support::Bytes b = ScratchDir::read("PRN");
        return std::string(b.begin(), b.end());
    }
    // The stream of one report from the printer position row 0 (first) or
    // beyond the form's first row.
    std::string expected(bool first) const {
        // From row 0 the paper is already at the top; from further down a form feed and CR must
        // come first to reach a new sheet.
        std::string out = first ? "" : "\f\r";
        out += repeat(LINE_END, core::REPORT_FIRST_ROW);
        bool top = true;
        for (const core::ReportLine& line : core::report_lines(session.MAP, session.run, session.settings.PC_MULT, DATE)) {
            // Line ends go between lines, not after them, so the last line gets its own below,
            // followed by a space and the closing form feed.
            if (!top) out += LINE_END;
            out += "     " + line.text;
            top = false;
        }
        return out + LINE_END + " \f";
    }
    // The printed line of printer row r in a first report.
    std::string printed_row(int r) const {
        std::string all = printed();
        std::size_t at = 0;
        // Each pass steps over one CR LF, so r counts from 0. The output must hold at least r line
        // ends, since a failed `find` plus 2 wraps round to offset 1.
        for (int i = 0; i < r; ++i) at = all.find(LINE_END, at) + LINE_END.size();
        return all.substr(at, all.find(LINE_END, at) - at);
    }
    // Counts the warning tone that sounds each time the not-ready box is drawn. Tones pile up over
    // a test, so loops clear them before each case.
    int warnings() const {
        return static_cast<int>(std::count_if(term.tones.begin(), term.tones.end(),
                                              [](const auto& t) { return t.first == 1000; }));
    }

    // Must stay above `printer`: members are built in this order, and the variable's value comes
    // from `dir.path()`.
    ScratchDir dir;
    support::EnvAt printer{"QBT610_PRINTER", (dir.path() / "PRN").string()};
};

TEST_F(Report, ReportsFollowThePrinterPositionOfTheRun) {
    const struct {
        int multi;
        std::size_t lines;
        int last_row;
    } cases[] = {{0, 23, 28}, {1, 36, 41}};
    // The last row is the first row plus the line count: 5 + 23 = 28, or 5 + 36 = 41. The space
    // and form feed after the final line end leave column 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multi);
        ScratchDir::write("PRN", support::Bytes{});
        // The position outlives a report, so each case puts it back to the top of the form, where
        // `expected(true)` holds.
        session.printer_row = session.printer_col = 0;
        session.settings.PC_MULT = c.multi;
        ASSERT_EQ(core::report_lines(session.MAP, session.run, c.multi, DATE).size(), c.lines);
        const core::Image before = session.MAP;
        session.SAVED = false;

        term.key(key::ENTER);
        print();
        EXPECT_EQ(printed(), expected(true));
        EXPECT_EQ(session.printer_row, c.last_row);
        EXPECT_EQ(session.printer_col, 2);

        term.key('x');
        print();
        EXPECT_EQ(printed(), expected(true) + expected(false)) << "a form feed and CR begin the second";
        // The same row again shows that the opening form feed sets the row back to 0; otherwise
        // the count would go on from 28 to 56.
        EXPECT_EQ(session.printer_row, c.last_row);
        EXPECT_EQ(session.MAP, before);
        EXPECT_FALSE(session.SAVED);
        EXPECT_EQ(row(10, 26, 30), platform::cp437(repeat("▒", 30))) << "the box is painted over";
    }
}

TEST_F(Report, TheFormShowsTheImageAndTheDate) {
    session.run.band = core::Band::VHF;
    // The default image depends on the run's band, so it is built again after the band changes.
    session.MAP = core::DEFAULT_IMAGE(session.run);
    const auto side = platform::cp437("║");
    const std::string blank = side + std::string(62, ' ') + side;
    const struct {
        const char* what;
        bool prisamp;
        bool dual;
        std::string row20;
        std::string row21;
    } cases[] = {
        {"neither", false, false, blank, blank},
        {"both", true, true,
         side + "    Interval:                      0.75 Seconds               " + side,
         side + "    Dual Tone Detect:              Enabled                    " + side},
    };
    // With both options off, rows 20 and 21 stay as blank form lines, so the channel line is still
    // at row 25. A `RATE` of 75 prints as 0.75 seconds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir::write("PRN", support::Bytes{});
        session.printer_row = session.printer_col = 0;
        core::Common common = core::DECODE_COMMON(session.MAP);
        common.PRISAMP = c.prisamp;
        common.DUAL_TONE = c.dual;
        common.RATE = 75;
        core::ENCODE_COMMON(session.MAP, common);
        term.key(key::ENTER);
        print();
        EXPECT_EQ(printed_row(9), "     " + side + "    Date: 03/07/24" + std::string(44, ' ') + side);
        // Skips the 5-space margin, the one-byte CP437 border and 35 columns of the form.
        EXPECT_EQ(printed_row(16).substr(5 + 1 + 35, 5), "682.5");
        EXPECT_EQ(printed_row(25), "     " + side + "     1    160.6100  160.6100     0.0      67.0" +
                                       std::string(16, ' ') + side);
        EXPECT_EQ(printed_row(20), "     " + c.row20);
        EXPECT_EQ(printed_row(21), "     " + c.row21);
    }
}

TEST_F(Report, TheReadyPromptWaitsAndEscCancels) {
    run_until_waiting();
    EXPECT_EQ(row(10, 29, 23), "Ready printer and press");
    EXPECT_EQ(row(11, 29, 22), "any key to continue...");
    EXPECT_EQ(ui.mouse.zones().size(), 2u);

    // The run above was cut off with its prompt showing, so the main screen is painted again
    // before the next one.
    ui.windows.PAINT(screens::title_bar(ui, session));
    term.key(key::ESC);
    print();
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(session.printer_row, 0);
    EXPECT_TRUE(term.tones.empty()) << "a ready printer shows no box";
}

TEST_F(Report, ANotReadyPrinterKeepsItsBoxUntilEsc) {
    // 0x98, 0xB0 and 0xD0 hold all the bits of the ready value 0x90 plus one more, so ready has to
    // be an exact match and not a bit test.
    for (int status : {0x00, 0x08, 0x10, 0x30, 0x80, 0x98, 0xB0, 0xD0}) {
        SCOPED_TRACE(status);
        session.printer.status_source = [status] { return status; };
        term.tones.clear();
        ui.HELPIDX = "~NONE";
        // The first key answers the ready prompt and the other two answer the box. It is drawn
        // after each of the three, and the script ends at the third box.
        term.keys({key::ENTER, key::ENTER, key::ENTER});
        run_until_waiting();
        EXPECT_EQ(row(7, 30, 20), "Printer not ready!!!");
        EXPECT_EQ(row(8, 27, 29), "Set up and press any key...  ");
        EXPECT_EQ(row(9, 23, 34), platform::cp437("╚════════╡ Esc to Cancel ╞═══════╝"));
        EXPECT_EQ(ui.HELPIDX, "~NOT READY");
        EXPECT_EQ(warnings(), 3) << "drawn again after every key";

        ui.windows.PAINT(screens::title_bar(ui, session));
        ui.HELPIDX = "~NONE";
        term.keys({key::ENTER, key::ENTER, key::ESC});
        print();
        EXPECT_EQ(printed(), "");
        EXPECT_EQ(ui.HELPIDX, "~NONE");
        EXPECT_EQ(row(8, 23, 34), platform::cp437(repeat("▒", 34))) << "the box is gone";
    }
}

TEST_F(Report, APrinterThatBecomesReadyGetsTheReport) {
    int asked = 0;
    // The first two checks find the paper out and the third finds the printer ready, which makes
    // two boxes and uses up all three keys.
    session.printer.status_source = [&asked] { return ++asked < 3 ? 0x30 : platform::PRINTER_READY; };
    term.keys({key::ENTER, key::ENTER, key::ENTER});
    print();
    EXPECT_EQ(printed(), expected(true));
    EXPECT_EQ(warnings(), 2);
}

TEST_F(Report, EscAtThePromptWithANotReadyPrinterNeedsASecondEsc) {
    session.printer.status_source = [] { return 0x30; };
    // The printer's status is checked before Esc at the prompt counts, so the first Esc brings up
    // the box and the second one closes it.
    term.keys({key::ESC, key::ESC});
    print();
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(warnings(), 1);
}

// A printer that stops taking bytes half-way: the fault's answer decides, and
// a retry resumes with the line that failed, so nothing is lost or doubled.
TEST_F(Report, AFailedLineIsSentAgainWhenTheFaultAsksForIt) {
    const std::string whole = expected(true);
    // Five line ends make 10 bytes, the first line is 5 + 64 = 69, and the next three add a line
    // end each, 71. The limit of 292 falls just before the line end that opens row 9.
    const std::size_t four_lines = 10 + 69 + 3 * 71;  // up to the end of printer row 8
    ASSERT_EQ(whole.substr(four_lines, 2), LINE_END);

    rlimit saved_limit{};
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit full = saved_limit;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again.
    full.rlim_cur = four_lines;

    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        ScratchDir::write("PRN", support::Bytes{});
        session.printer_row = session.printer_col = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        int faults = 0;
        // Called directly, past the ready prompt, so no keys are needed and the test supplies the
        // fault's answer. The handler lifts the limit before it returns, so a retry can succeed
        // and there is just one fault.
        screens::print_report(ui, session, [&](const ui::FaultSite&) {
            ++faults;
            ::setrlimit(RLIMIT_FSIZE, &saved_limit);
            return retry;
        });
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        EXPECT_EQ(faults, 1);
        EXPECT_EQ(printed(), retry ? whole : whole.substr(0, four_lines));
        // After a refusal the position stays at row 8, the last line the file took whole.
        EXPECT_EQ(session.printer_row, retry ? 28 : 8);
    }
}

TEST_F(Report, APrinterFaultGoesToThePrinterErrorHandler) {
    support::EnvAt full("QBT610_PRINTER", "/dev/full");  // takes no byte
    session.printer.status_source = [] { return platform::PRINTER_READY; };
    // Enter starts the report, 'y' retries and fails again, and 'n' ends the program.
    term.keys({key::ENTER, 'y', 'n'});
    EXPECT_THROW(print(), ui::ProgramEnd);
    EXPECT_EQ(row(0, 0, 23), "Proc print_report line ");
    EXPECT_NE(row(0).find(", printer not ready"), std::string::npos);
    EXPECT_EQ(row(0, 65, 12), "Retry? (Y/N)");
    EXPECT_EQ(session.printer_row, 0) << "nothing was taken";
}

TEST(PrinterStatus, TheStatusRegisterBecomesThePcStatusByte) {
    const struct {
        const char* what;
        int raw;
        bool usb;
        int status;
    } cases[] = {
        {"ready", 0xD8, false, 0x90},
        {"busy", 0x58, false, 0x10},
        {"paper out", 0xF8, false, 0xB0},
        {"off line", 0xC8, false, 0x80},
        {"fault", 0xD0, false, 0x98},
        {"acknowledging", 0x98, false, 0xD0},
        {"USB ready", 0x18, true, 0x90},
        {"USB paper out", 0x38, true, 0xB0},
        {"USB off line", 0x08, true, 0x80},
    };
    // The PC byte is the raw one with bits 0x40 and 0x08 inverted: 0xD8 becomes 0x90. The USB byte
    // lacks the two top bits, so they are filled in first: 0x18 becomes 0xD8, then 0x90.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::pc_status(c.usb ? platform::usb_raw(c.raw) : c.raw), c.status);
    }
}

TEST(PrinterStatus, AFileOrFifoIsReadyWhenItOpensForAppending) {
    ScratchDir dir;
    ScratchDir::write("PRN", {'A'});
    // Opening a FIFO for writing blocks until someone reads it, so the printer must open it
    // without blocking or this case would hang.
    ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
    const struct {
        const char* what;
        std::string path;
        bool ready;
    } cases[] = {
        {"a file", "PRN", true},
        {"a missing directory", "NONE/PRN", false},
        {"a FIFO nobody reads", "FIFO", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        support::EnvAt at("QBT610_PRINTER", c.path);
        platform::Printer printer;
        EXPECT_EQ(printer.status() == platform::PRINTER_READY, c.ready);
        EXPECT_EQ(printer.send("BC"), c.ready);
    }
    EXPECT_EQ(ScratchDir::read("PRN"), (support::Bytes{'A', 'B', 'C'})) << "appended";

    // Opened before the status is asked, since a reader is what makes the FIFO ready.
    // Non-blocking, because this open would otherwise wait for a writer.
    const int reader = ::open("FIFO", O_RDONLY | O_NONBLOCK);
    support::EnvAt at("QBT610_PRINTER", "FIFO");
    platform::Printer printer;
    EXPECT_EQ(printer.status(), platform::PRINTER_READY);
    EXPECT_TRUE(printer.send("xyz"));
    // The fourth byte stays zero and ends the string for the comparison.
    char got[4] = {};
    EXPECT_EQ(::read(reader, got, 3), 3);
    EXPECT_STREQ(got, "xyz");
    ::close(reader);
}

}  // namespace
