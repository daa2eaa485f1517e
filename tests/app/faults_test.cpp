// What the field throws at the program: damaged settings bytes, odd data
// files, huge or broken help files, a printer that goes away. The program
// must carry on, show what it shows for a failure, and keep what it holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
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

#include "link/files.h"
#include "link/report.h"
#include "model/data.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "scratch.h"
#include "shell/errors.h"
#include "shell/help.h"
#include "shell/keys.h"
#include "shell/program.h"
#include "shell/state.h"
#include "tests/pty/pty_pair.h"

namespace {

namespace key = shell::key;
using apptest::Scratch;
using Args = std::vector<std::string>;

// An environment variable set for the life of the object.
class EnvAt {
public:
    EnvAt(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvAt() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvAt(const EnvAt&) = delete;
    EnvAt& operator=(const EnvAt&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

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

    shell::Outcome run(const Args& args = {}) {
        st = std::make_unique<shell::State>(pc, true);
        return shell::run_program(*st, args);
    }
    std::string row(int r, int col = 0, int width = platform::COLS) const {
        return platform::row_text(pc.screen, r, col, width);
    }
    static int settings_byte() { return static_cast<unsigned char>(Scratch::read("QBT610.LCL").at(0)); }

    Scratch dir;
    ptytest::PtyPair line;
    EnvAt com1{"QBT610_COM1", line.path};
    EnvAt com2{"QBT610_COM2", "/nonexistent/qbt610-com2"};
    BusyTerminal term;
    platform::Machine pc{term, term};
    std::unique_ptr<shell::State> st;
};

// ---------------------------------------------------------------- settings byte

// Any byte may sit in the settings file: each one starts the program, names
// the port that is opened, and comes back at quit as it was read, but for the
// options the KALVORIN edition does not have.
TEST_F(WholeRun, EverySettingsByteStartsTheProgramAndComesBackAtQuit) {
    for (int byte = 0; byte <= 255; ++byte) {
        SCOPED_TRACE(byte);
        Scratch::install_help();
        Scratch::write("QBT610.LCL", std::string(1, static_cast<char>(byte)));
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

        ASSERT_EQ(run().ending, shell::Ending::Quit);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(st->settings.PC_COM, port);
        EXPECT_EQ(st->port.is_open(1), port == 1);
        EXPECT_EQ(port_box, port == 1 ? "" : "Problem accessing com port # " + std::to_string(port));

        const bool kalvorin = (byte & 16) != 0;
        EXPECT_EQ(st->settings.PC_KALVORI, kalvorin ? 1 : 0);
        EXPECT_EQ(st->settings.PC_MULT, !kalvorin && (byte & 4) ? 1 : 0);
        EXPECT_EQ(st->settings.PC_DUAL, !kalvorin && (byte & 8) ? 1 : 0);
        EXPECT_EQ(st->settings.PC_WQZ, !kalvorin && (byte & 32) ? 1 : 0);
        EXPECT_EQ(st->run.VHF, (byte & 64) != 0);
        EXPECT_EQ(st->run.EHM, (byte & 128) != 0);
        EXPECT_EQ(settings_byte(), kalvorin ? byte & ~(4 | 8 | 32) : byte);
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
        Scratch::install_help();
        Scratch::write("QBT610.LCL", std::string(1, '\x01'));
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
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::close(reader);
                ::close(filler);
            });
        };
    }
    void TearDown() override {
        if (ender.joinable()) ender.join();
    }

    EnvAt printer{"QBT610_PRINTER", "PRN"};
    int reader = -1;
    int filler = -1;
    std::thread ender;
};

TEST_F(PrinterGone, AnsweringNEndsTheRunWithoutWritingTheSettings) {
    term.key('n');
    const shell::Outcome outcome = run({"-m+"});  // a quit would write 1 + 4
    EXPECT_EQ(outcome.ending, shell::Ending::Fault);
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
    ASSERT_EQ(run().ending, shell::Ending::Quit);
    ASSERT_GE(second, 0);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(second, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(second);
    // The first report of the run: five line ends, then the frame; nothing lost.
    EXPECT_TRUE(got.starts_with("\r\n\r\n\r\n\r\n\r\n     " + platform::cp437("╔"))) << got.substr(0, 20);
    EXPECT_TRUE(got.ends_with("\r\n \f"));
    EXPECT_NE(got.find("QBT-610 UHF"), std::string::npos);
    EXPECT_EQ(st->printer_row, 28);
}

}  // namespace
