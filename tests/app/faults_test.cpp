// What the field throws at the program: damaged settings bytes, odd data
// files, huge or broken help files, a printer that goes away. The program
// must carry on, show what it shows for a failure, and keep what it holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "app/settings.h"
#include "core/session.h"
#include "fixture.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "screens/data.h"
#include "screens/files.h"
#include "screens/report.h"
#include "screens/title_bar.h"
#include "tests/support/env_at.h"
#include "tests/support/program_setup.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"
#include "ui/errors.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace {

namespace key = ui::key;
using support::EnvAt;
using support::ScratchDir;
using Args = std::vector<std::string>;

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// The headless console with something to do before every wait, as the world
// around a real run does its own things while the program waits.
class BusyTerminal : public platform::Headless {
public:
    std::function<void()> before_wait;
    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        if (before_wait) before_wait();
        Headless::wait(timeout_ms, fds, events, ready);
    }
};

// Whole runs, from start-up to the end, in a fresh directory with the help
// file; port 1 is a pseudo-terminal that opens, port 2 a device that does not.
class WholeRun : public ::testing::Test {
protected:
    // Keys at fake times after now, so the timed waits of start-up run out first.
    void key_after(int ms, int code) { term.key(code, term.monotonic_ms() + ms); }

    app::ProgramEnd run(const Args& args = {}) {
        st = std::make_unique<support::Program>(pc, true);
        return app::run_program(st->ui, st->session, args);
    }
    std::string row(int r, int col = 0, int width = platform::COLS) const {
        return platform::row_text(pc.screen, r, col, width);
    }
    static int settings_byte() { return static_cast<unsigned char>(ScratchDir::text("QBT610.LCL").at(0)); }

    ScratchDir dir;
    support::PtyPair line;
    EnvAt com1{"QBT610_COM1", line.path};
    EnvAt com2{"QBT610_COM2", "/nonexistent/qbt610-com2"};
    BusyTerminal term;
    platform::Machine pc{term, term};
    std::unique_ptr<support::Program> st;
};

// ---------------------------------------------------------------- settings byte

// Any byte may sit in the settings file: each one starts the program, names
// the port that is opened, and comes back at quit as it was read, but for the
// options the KALVORIN edition does not have.
TEST_F(WholeRun, EverySettingsByteStartsTheProgramAndComesBackAtQuit) {
    for (int byte = 0; byte <= 255; ++byte) {
        SCOPED_TRACE(byte);
        ScratchDir::install_help();
        ScratchDir::write("QBT610.LCL", std::string(1, static_cast<char>(byte)));
        const int port = byte & 3;
        std::string port_box;
        term.before_wait = [&] {
            const std::string text = row(8, 25, 30);
            if (text.starts_with("Problem accessing com port # ")) port_box = text;
        };
        // Port 1 opens, so no port box waits for a key before the menu.
        if (port != 1) key_after(5'000, key::ENTER);
        key_after(port != 1 ? 6'000 : 5'000, 'F');
        term.keys({'Q', key::ENTER});

        ASSERT_EQ(run().ending, app::Ending::Quit);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(st->session.settings.PC_COM, port);
        EXPECT_EQ(st->session.port.is_open(1), port == 1);
        EXPECT_EQ(port_box, port == 1 ? "" : "Problem accessing com port # " + std::to_string(port));

        const bool kalvorin = (byte & 16) != 0;
        EXPECT_EQ(st->session.settings.PC_KALVORI, kalvorin ? 1 : 0);
        EXPECT_EQ(st->session.settings.PC_MULT, !kalvorin && (byte & 4) ? 1 : 0);
        EXPECT_EQ(st->session.settings.PC_DUAL, !kalvorin && (byte & 8) ? 1 : 0);
        EXPECT_EQ(st->session.settings.PC_WQZ, !kalvorin && (byte & 32) ? 1 : 0);
        EXPECT_EQ(st->session.run.VHF(), (byte & 64) != 0);
        EXPECT_EQ(st->session.run.EHM(), (byte & 128) != 0);
        EXPECT_EQ(settings_byte(), kalvorin ? byte & ~(4 | 8 | 32) : byte);
    }
}

// ---------------------------------------------------------------- data files

class OddFiles : public apptest::App {
protected:
    ScratchDir dir;
};

// Files that are too short never become half an image; longer ones give their
// first 128 bytes; any bytes at all load.
TEST_F(OddFiles, ShortOnesAreRefusedAndAnyOthersLoad) {
    const std::string random = random_bytes(1 << 20, 7);
    const struct {
        const char* what;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"empty", "", false},
        {"one byte", "\x42", false},
        {"127 bytes", random.substr(0, 127), false},
        {"128 random bytes", random.substr(1000, 128), true},
        {"a megabyte of random bytes", random, true},
    };
    term.idle_limit_ms = 2000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir::write("ODD.QB6", c.bytes);
        ui.windows.PAINT(screens::title_bar(ui, session));
        session.MAP = core::DEFAULT_IMAGE({});
        session.SAVED = false;
        const core::Image before = session.MAP;
        term.text("ODD");
        term.keys({key::ENTER, 'Y', key::ENTER});  // the name, load anyway
        if (c.taken) {
            screens::FILE(ui, session, 1);
            EXPECT_TRUE(term.script_done());
        } else {
            // The message waits for its key.
            EXPECT_THROW(screens::FILE(ui, session, 1), platform::ScriptExhausted);
            EXPECT_EQ(row(24, 14, 48), "Problem reading file: ODD.QB6...Press any key...");
        }
        EXPECT_EQ(session.SAVED, c.taken);
        EXPECT_EQ(std::string(session.MAP.bytes.begin(), session.MAP.bytes.end()),
                  c.taken ? c.bytes.substr(0, 128) : std::string(before.bytes.begin(), before.bytes.end()));
    }
}

// Bytes from a damaged file or a noisy line: both editors open on them and
// close again, and the report prints them, whatever they hold.
TEST_F(OddFiles, EditorsAndTheReportTakeAnyImage) {
    EnvAt printer("QBT610_PRINTER", (dir.path() / "PRN").string());
    ScratchDir::write("PRN", "");
    term.idle_limit_ms = 2000;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        const std::string bytes = random_bytes(128, seed);
        std::copy(bytes.begin(), bytes.end(), session.MAP.bytes.begin());
        session.settings.PC_MULT = static_cast<int>(seed & 1);
        session.settings.PC_DUAL = static_cast<int>((seed >> 1) & 1);
        core::BAND_FROM_IMAGE(session.MAP, session.run);
        for (int editor : {1, 2}) {
            ui.windows.PAINT(screens::title_bar(ui, session));
            term.keys({key::ESC, key::ESC, key::ESC});
            try {
                screens::DATA(ui, session, editor);
            } catch (const platform::ScriptExhausted&) {
                // a box still waits: not a fault of reading the image
            }
        }
        screens::print_report(ui, session, [](const ui::FaultSite&) { return false; });
        EXPECT_EQ(session.printer_row, session.settings.PC_MULT ? 41 : 28);
    }
}

// ---------------------------------------------------------------- help file

// Help files written or cut by hand: a megabyte of them, topics without their
// final marker, lines without an end. F1 shows what there is, or nothing,
// and comes back at once.
class OddHelp : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        term.idle_limit_ms = 2000;
    }
    void TearDown() override {
        if (ui.HELP_HANDL >= 0) ui.files.F_CLOSE(ui.HELP_HANDL);
    }
    void help_file(const std::string& bytes) {
        if (ui.HELP_HANDL >= 0) ui.files.F_CLOSE(ui.HELP_HANDL);
        ScratchDir::write("QBT610.HLP", bytes);
        ui.HELP_HANDL = ui.files.F_OPEN("QBT610.HLP");
        ASSERT_GE(ui.HELP_HANDL, 0);
        ui.HELP = true;
    }
    // The viewer on `topic` with keys, until the script runs dry; the real
    // time it took, in ms.
    std::int64_t show(const std::string& topic, const std::vector<int>& keys = {}) {
        ui.windows.PAINT(screens::title_bar(ui, session));
        ui.HELPIDX = topic;
        term.keys(keys);
        const auto t0 = std::chrono::steady_clock::now();
        try {
            ui::HELP(ui);
        } catch (const platform::ScriptExhausted&) {
            // the window stays up, waiting for Esc
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    std::string text(int k) { return row(8 + k, 20, 41); }

    ScratchDir dir;
};

std::string megabyte_of_topics() {
    std::string out;
    for (int t = 0; out.size() < (1u << 20); ++t) {
        out += "~FILL" + std::to_string(t) + "\r\n";
        for (int l = 0; l < 20; ++l) out += std::string(40, static_cast<char>('a' + l % 26)) + "\r\n";
    }
    return out;
}

TEST_F(OddHelp, AMegabyteFileShowsItsLastTopicOrNothing) {
    help_file(megabyte_of_topics() + "~WANTED\r\nfirst\r\nsecond\r\n~\r\n");
    EXPECT_LT(show("~WANTED"), 5000);
    EXPECT_EQ(text(1), "first" + std::string(36, ' '));
    EXPECT_EQ(text(2), "second" + std::string(35, ' '));
    EXPECT_EQ(row(16, 37, 7), platform::cp437("╡ Esc ╞"));

    const platform::TextBuffer before = (ui.windows.PAINT(screens::title_bar(ui, session)), pc.screen);
    EXPECT_LT(show("~MISSING"), 5000);
    EXPECT_EQ(pc.screen.cells, before.cells) << "nothing shown";
}

TEST_F(OddHelp, AnEndlessLastTopicScrollsToItsEnd) {
    const std::string line_per_row = [] {
        std::string s;
        for (int i = 1; i <= 30000; ++i) s += "line " + std::to_string(i) + "\r\n";
        return s;
    }();
    const struct {
        const char* what;
        std::string text;      // of the last topic, with no marker after it
        std::string last;      // the last line, on the last row once End is pressed
    } cases[] = {
        {"30000 lines", line_per_row, "line 30000"},
        {"a megabyte without a line end", std::string(1 << 20, 'W') + "END", "END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        help_file("~OTHER\r\nx\r\n~LAST\r\n" + c.text);
        EXPECT_LT(show("~LAST", {key::END}), 10000);
        EXPECT_EQ(row(9, 62, 1), platform::cp437("░")) << "scrolled off the top";
        EXPECT_EQ(row(15, 62, 1), platform::cp437("▓"));
        const std::string& last = c.last;
        EXPECT_EQ(text(7).substr(0, last.size()), last);
        EXPECT_EQ(row(9, 61, 1), " ") << "inside the window";
    }
}

// A settings file that holds no byte, or a directory in its place: start-up
// still reaches the menu and the quit still ends the program.
TEST_F(WholeRun, ASettingsFileWithoutAByteStillRuns) {
    ScratchDir::install_help();
    const struct {
        const char* what;
        std::function<void()> make;
        bool message;  // the settings message instead of a byte
    } cases[] = {
        {"empty", [] { ScratchDir::write("QBT610.LCL", ""); }, false},
        {"a directory", [] { std::filesystem::create_directory("QBT610.LCL"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("QBT610.LCL");
        c.make();
        bool message = false;
        term.before_wait = [&] {
            message = message || row(2, 2, 57) == "FILE --> QBT610.LCL not found...Using default settings...";
        };
        key_after(10'000, key::ENTER);  // the port box, whatever port the byte gave
        key_after(20'000, 'F');
        term.keys({'Q', key::ENTER});
        ASSERT_EQ(run().ending, app::Ending::Quit);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(message, c.message);
        if (c.message) {
            EXPECT_TRUE(std::filesystem::is_directory("QBT610.LCL")) << "left as it was";
        } else {
            EXPECT_EQ(settings_byte(), app::settings_byte(st->session.settings, st->session.run));
        }
    }
}

// ---------------------------------------------------------------- printer

// A print queue's FIFO whose reader ends in the middle of a report, while the
// program waits for room in the full pipe. The program must not die of the
// broken pipe: the printer fault asks, and a retry with a reader back prints
// the report from the line that failed.
class PrinterGone : public WholeRun {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo("PRN", 0600), 0);
        ScratchDir::install_help();
        ScratchDir::write("QBT610.LCL", std::string(1, '\x01'));
        reader = ::open("PRN", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        filler = ::open("PRN", O_WRONLY | O_NONBLOCK);
        ASSERT_GE(filler, 0);
        const int size = ::fcntl(filler, F_SETPIPE_SZ, 4096);
        ASSERT_GT(size, 0);
        const std::string full(static_cast<std::size_t>(size), 'x');
        ASSERT_EQ(::write(filler, full.data(), full.size()), size);
        key_after(5'000, 'F');
        term.keys({'P', key::ENTER});
        // The queue's reader ends while the program waits to write the first line.
        term.before_wait = [this] {
            if (row(10, 29, 23) != "Ready printer and press" || ender.joinable()) return;
            ender = std::thread([this] {
                // Only once the program holds the queue open, however slow the machine.
                for (int i = 0; i < 1000 && holders_of_queue() < 3; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // The filler first: the queue's bytes then go with the program's
                // end when the broken pipe closes it, and the retry finds an empty queue.
                ::close(filler);
                ::close(reader);
            });
        };
    }
    void TearDown() override {
        if (ender.joinable()) ender.join();
    }

    // Descriptors of this process open on the queue: the reader, the filler
    // and, once it prints, the program's.
    static int holders_of_queue() {
        const std::filesystem::path queue = std::filesystem::absolute("PRN");
        int n = 0;
        std::error_code ignored;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ignored))
            if (std::filesystem::read_symlink(fd.path(), ignored) == queue) ++n;
        return n;
    }

    EnvAt printer{"QBT610_PRINTER", "PRN"};
    int reader = -1;
    int filler = -1;
    std::thread ender;
};

TEST_F(PrinterGone, AnsweringNEndsTheRunWithoutWritingTheSettings) {
    term.key('n');
    const app::ProgramEnd outcome = run({"-m+"});  // a quit would write 1 + 4
    EXPECT_EQ(outcome.ending, app::Ending::Fault);
    EXPECT_NE(row(0).find(", printer not ready"), std::string::npos) << platform::utf8_of(row(0));
    EXPECT_EQ(row(0, 65, 12), "Retry? (Y/N)");
    EXPECT_EQ(settings_byte(), 1);
}

TEST_F(PrinterGone, ARetryWithTheReaderBackPrintsTheWholeReport) {
    int second = -1;
    term.key('y');
    term.keys({'Q', key::ENTER});
    const auto before = term.before_wait;
    term.before_wait = [&] {
        before();
        // The queue comes back while the fault asks.
        if (second < 0 && row(0, 65, 12) == "Retry? (Y/N)") second = ::open("PRN", O_RDONLY | O_NONBLOCK);
    };
    ASSERT_EQ(run().ending, app::Ending::Quit);
    ASSERT_GE(second, 0);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(second, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(second);
    // The first report of the run: five line ends, then the frame; nothing lost.
    EXPECT_TRUE(got.starts_with("\r\n\r\n\r\n\r\n\r\n     " + platform::cp437("╔"))) << got.substr(0, 20);
    EXPECT_TRUE(got.ends_with("\r\n \f"));
    EXPECT_NE(got.find("QBT-610 UHF"), std::string::npos);
    EXPECT_EQ(st->session.printer_row, 28);
}

// ---------------------------------------------------------------- special files, links, limits

// A FIFO, a device and a directory in place of the files the program reads:
// none opens as a file, and none holds the open. A FIFO's open would wait
// for a writer for ever; a link to /dev/zero would never end.
TEST_F(OddFiles, OnlyOrdinaryFilesOpenAndNothingWaits) {
    const struct {
        const char* what;
        std::function<void(const char*)> make;
    } kinds[] = {
        {"a FIFO", [](const char* n) { ASSERT_EQ(::mkfifo(n, 0644), 0); }},
        {"a link to /dev/zero", [](const char* n) { std::filesystem::create_symlink("/dev/zero", n); }},
        {"a directory", [](const char* n) { std::filesystem::create_directory(n); }},
    };
    for (const auto& k : kinds) {
        for (const char* name : {"QBT610.LCL", "QBT610.HLP", "PIPE.QB6"}) {
            SCOPED_TRACE(std::string(k.what) + " as " + name);
            k.make(name);
            EXPECT_FALSE(ui.files.F_EXIST(name));
            EXPECT_EQ(ui.files.F_OPEN(name), -1);
            EXPECT_EQ(ui.files.F_CREATE(name), -1) << "never emptied, never waited on";
            std::filesystem::remove_all(name);
        }
    }
}

// Load and Save on a data-file name that is a FIFO: Load cannot read it,
// Save asks about it and cannot open it; neither waits for a writer.
TEST_F(OddFiles, AFifoDataFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo("PIPE.QB6", 0644), 0);
    term.idle_limit_ms = 2000;
    const core::Image before = session.MAP;
    const struct {
        int choice;
        std::vector<int> answers;
        const char* message;
    } cases[] = {
        {1, {'Y', key::ENTER}, "Problem reading file: PIPE.QB6...Press any key..."},
        {2, {'y', key::ENTER}, "Problem opening file: PIPE.QB6...Press any key..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        ui.windows.PAINT(screens::title_bar(ui, session));
        session.SAVED = false;
        term.text("PIPE");
        term.key(key::ENTER);
        term.keys(c.answers);
        EXPECT_THROW(screens::FILE(ui, session, c.choice), platform::ScriptExhausted);
        EXPECT_EQ(row(24, 14, 49), c.message);
        EXPECT_EQ(session.MAP, before);
        EXPECT_FALSE(session.SAVED);
    }
}

// Save replaces the name it is given, whatever stands there: a link planted
// in a shared directory does not make it write a file elsewhere, and a file
// nobody may read is asked about first.
TEST_F(OddFiles, SaveReplacesTheNameItselfAndAsksAboutAnythingThere) {
    const auto save_as = [&](const char* name, std::vector<int> keys) {
        ui.windows.PAINT(screens::title_bar(ui, session));
        term.text(name);
        term.key(key::ENTER);
        term.keys(keys);
        screens::FILE(ui, session, 2);
    };
    const support::Bytes precious = {1, 2, 3};
    ScratchDir::write("elsewhere.bin", precious);
    std::filesystem::create_symlink("elsewhere.bin", "LINKED.QB6");
    // The name a temporary file once had: a link planted there is left alone.
    std::filesystem::create_symlink("elsewhere.bin", ".LINKED.QB6." + std::to_string(::getpid()) + ".tmp");
    save_as("LINKED", {'y', key::ENTER});
    EXPECT_EQ(ScratchDir::read("elsewhere.bin"), precious) << "the link's target keeps its bytes";
    EXPECT_FALSE(std::filesystem::is_symlink("LINKED.QB6"));
    EXPECT_EQ(ScratchDir::read("LINKED.QB6"), support::Bytes(session.MAP.bytes.begin(), session.MAP.bytes.end()));

    ScratchDir::write("LOCKED.QB6", precious);
    std::filesystem::permissions("LOCKED.QB6", std::filesystem::perms::none);
    bool asked = false;
    term.idle_limit_ms = 2000;
    ui.windows.PAINT(screens::title_bar(ui, session));
    term.text("LOCKED");
    term.key(key::ENTER);
    EXPECT_THROW(screens::FILE(ui, session, 2), platform::ScriptExhausted);
    for (int r = 0; r < platform::ROWS; ++r) asked = asked || row(r).find("exists!") != std::string::npos;
    EXPECT_TRUE(asked) << "an existing file is asked about even when it cannot be read";
}

// At Quit the settings byte replaces the name: a link in its place keeps its
// target, and a write that fails (here past a file-size limit, which must not
// end the program) keeps the byte that was there.
TEST_F(WholeRun, TheSettingsByteReplacesTheNameAndAFailedWriteKeepsTheOld) {
    ScratchDir::install_help();
    const auto quit = [&](const Args& args) {
        key_after(5'000, 'F');
        term.keys({'Q', key::ENTER});
        return run(args).ending;
    };
    ScratchDir::write("mine.txt", std::string("my own words"));
    std::filesystem::create_symlink("mine.txt", "QBT610.LCL");
    ASSERT_EQ(quit({"-c1"}), app::Ending::Quit);
    EXPECT_EQ(ScratchDir::text("mine.txt"), "my own words");
    EXPECT_FALSE(std::filesystem::is_symlink("QBT610.LCL"));
    const int byte = settings_byte();
    EXPECT_EQ(byte, app::settings_byte(st->session.settings, st->session.run));

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const app::Ending ending = quit({byte & 4 ? "-m-" : "-m+"});  // a byte of its own
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ending, app::Ending::Quit);
    EXPECT_EQ(settings_byte(), byte);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"QBT610.HLP", "QBT610.LCL", "mine.txt"})) << "nothing left beside it";
}

}  // namespace
