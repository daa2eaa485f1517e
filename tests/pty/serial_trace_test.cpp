// The serial trace over a pseudo-terminal: what the port does appears in the
// file QBT610_TRACE names, and without a usable file the port works as ever.
#include "core/serial.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::SerialPort;
using support::Com1;
using support::PtyPair;

// Drives a serial port over a pseudo-terminal and compares the trace file it leaves with the lines
// expected. The tests share a fixture that clears the trace variable before and after each one and
// gives each a scratch directory. A test names the trace file first, then opens the port,
// exchanges bytes through the pty's master side and reads the file back with its time stamps
// checked and removed. Other cases cover opens that fail, the flags on the trace's descriptor, and
// trace paths that cannot be used, where the port must still send, receive and clear.
int open_standard(SerialPort& port) { return port.TP_OPEN(1, "", "", 300, 8, "N", 1); }

class SerialTraceTest : public testing::Test {
protected:
    void SetUp() override {
        ::unsetenv(core::SerialTrace::VARIABLE);
    }
    void TearDown() override { ::unsetenv(core::SerialTrace::VARIABLE); }

    void trace_to(const fs::path& path) const { ::setenv(core::SerialTrace::VARIABLE, path.c_str(), 1); }

    // The lines of the trace without their time stamps, which must all be
    // local time of day with milliseconds.
    static std::vector<std::string> bodies(const fs::path& path) {
        // A file that does not exist yields an empty vector, so callers assert the size before
        // they index.
        std::ifstream in(path);
        std::vector<std::string> out;
        // The whole line must match, and group 2 is what follows the stamp: "23:59:07.120 > 02"
        // gives "> 02".
        const std::regex stamped(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3} (.*))");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, stamped)) {
                out.push_back(m[2]);
            } else {
                // Kept under a prefix rather than dropped, so a line without a stamp still counts
                // and fails any comparison with a plain body.
                out.push_back("unstamped: " + line);
            }
        }
        return out;
    }

    support::ScratchDir scratch_;
    // Initialised from scratch_, so it must stay declared after it.
    fs::path dir_ = scratch_.path();
};

TEST_F(SerialTraceTest, EachExchangeIsOneLine) {
    const fs::path trace = dir_ / "trace.log";
    std::ofstream(trace) << "kept from before\n";
    trace_to(trace);
    PtyPair pty;
    Com1 com(pty.path);
    {
        SerialPort port;
        ASSERT_EQ(open_standard(port), 0);
        EXPECT_EQ(port.TP_SEND(1, std::string("\x01\xff", 2), 1), 2);
        EXPECT_EQ(pty.drain(), std::string("\x01\xff", 2));
        pty.feed("\x06\x0a");
        EXPECT_EQ(port.TP_RECV(1, 2, 1), "\x06\x0a");
        // Nothing was fed, so the answer is empty and the trace shows "< (none)".
        EXPECT_EQ(port.TP_RECV(1, 1, 0), "");
        pty.feed("AB");
        port.TP_CLEARIN(1);
        EXPECT_EQ(port.TP_RECV(1, 2, 0), "") << "the clear still discards";
        // The input is already empty here, so this clear is traced without a colon or bytes,
        // unlike the one that discarded 41 42.
        port.TP_CLEARIN(1);
        port.TP_CLEAROU(1);
        ::close(pty.master);
        // The closed number may be handed out again by a later open, so it must not stay in the
        // pair.
        pty.master = -1;
        // The caller gets the same empty string as when no byte came; only the trace tells the two
        // apart, with "< (hung up)".
        EXPECT_EQ(port.TP_RECV(1, 1, 1), "");
    }
    const std::vector<std::string> lines = bodies(trace);
    // One line kept from before, one header and nine events; the old line shows that the file is
    // appended to, not truncated.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "unstamped: kept from before");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(# trace \d{4}-\d\d-\d\d, process \d+)"))) << lines[1];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "# open port 1 " + pty.path + " 300 8N1",
                  "> 01 FF",
                  "< 06 0A",
                  "< (none)",
                  "# clear input: 41 42",
                  "< (none)",
                  "# clear input",
                  "# clear output",
                  "< (hung up)",
              }));
}

// The trace follows the port from one open to the next, and a later port
// appends to the same file.
TEST_F(SerialTraceTest, OpensAreTracedAndLaterPortsAppend) {
    const fs::path trace = dir_ / "trace.log";
    trace_to(trace);
    PtyPair pty;
    Com1 com(pty.path);
    {
        SerialPort port;
        ASSERT_EQ(open_standard(port), 0);
        // Opens the same port object again: no second header is written, and the lower-case parity
        // appears as "8N2".
        ASSERT_EQ(port.TP_OPEN(1, "", "", 9600, 8, "n", 2), 0);
        ::setenv("QBT610_COM1", (dir_ / "no-such-tty").c_str(), 1);
        EXPECT_EQ(open_standard(port), SerialPort::NO_PORT);
    }
    ::setenv("QBT610_COM1", pty.path.c_str(), 1);
    {
        SerialPort port;
        ASSERT_EQ(open_standard(port), 0);
        port.TP_SEND(1, "\x02", 1);
    }
    const std::vector<std::string> lines = bodies(trace);
    // Header and three opens from the first port, then header, open and send from the second.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "# open port 1 " + pty.path + " 300 8N1");
    EXPECT_EQ(lines[2], "# open port 1 " + pty.path + " 9600 8N2");
    EXPECT_EQ(lines[3], "# open port 1 " + (dir_ / "no-such-tty").string() + " 300 8N1 failed: " +
                            std::strerror(ENOENT));
    EXPECT_EQ(lines[4].rfind("# trace ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[6], "> 02");
}

// A port that cannot be opened is traced with the system's reason, the first
// thing to read when a cable does not answer.
TEST_F(SerialTraceTest, AFailedOpenSaysWhy) {
    const fs::path trace = dir_ / "trace.log";
    trace_to(trace);
    PtyPair held;
    // Declared outside the block so that it still has the terminal open when the "held by another
    // port" case runs.
    SerialPort holder;
    {
        Com1 com(held.path);
        ASSERT_EQ(open_standard(holder), 0);
    }
    std::ofstream(dir_ / "plain.txt") << "no terminal\n";
    // Each case pairs a device with the errno its open must end in; the expected text comes from
    // strerror, so no system wording is written out here.
    const struct {
        const char* name;
        std::string device;
        int error;
    } cases[] = {
        {"missing device", (dir_ / "no-such-tty").string(), ENOENT},
        {"a file, not a terminal", (dir_ / "plain.txt").string(), ENOTTY},
        {"a directory", dir_.string(), EISDIR},
        {"held by another port", held.path, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ports append, so without this the second case would find four lines instead of two. The
        // first pass also removes what holder's open wrote.
        fs::remove(trace);
        Com1 com(c.device);
        SerialPort port;
        EXPECT_EQ(open_standard(port), SerialPort::NO_PORT);
        const std::vector<std::string> lines = bodies(trace);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "# open port 1 " + c.device + " 300 8N1 failed: " + std::strerror(c.error));
    }
    // The device's name may hold anything; a reader of the trace sees it escaped.
    fs::remove(trace);
    // The name holds a real escape byte, the start of the terminal sequence that clears the
    // screen.
    Com1 com((dir_ / "\x1b[2J").string());
    SerialPort port;
    EXPECT_EQ(open_standard(port), SerialPort::NO_PORT);
    const std::vector<std::string> lines = bodies(trace);
    ASSERT_EQ(lines.size(), 2u);
    // The doubled backslash makes this the four printable characters \x1b, not the byte itself.
    EXPECT_EQ(lines[1], "# open port 1 " + dir_.string() + "/\\x1b[2J 300 8N1 failed: " + std::strerror(ENOENT));
}

// The trace file must not leak into programs the port's owner starts.
TEST_F(SerialTraceTest, TraceFileIsClosedOnExec) {
    const fs::path trace = dir_ / "trace.log";
    trace_to(trace);
    PtyPair pty;
    Com1 com(pty.path);
    SerialPort port;
    ASSERT_EQ(open_standard(port), 0);
    int found = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // With an error code the call does not throw; a link that cannot be read gives an empty
        // path, which never equals the trace.
        if (fs::read_symlink(e.path(), ec) != trace) continue;
        ++found;
        const int fd = std::stoi(e.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        // With O_APPEND each write lands at the current end, so ports sharing one file do not
        // overwrite each other's lines.
        EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_APPEND);
    }
    // Without this count the test would pass even if no descriptor led to the trace and the loop
    // checked nothing.
    EXPECT_EQ(found, 1);
}

// Without the variable, or with a file that cannot be had, the port works
// exactly as before and leaves nothing behind.
TEST_F(SerialTraceTest, NoUsableTraceLeavesThePortAlone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no variable", ""},
        {"missing directory", (dir_ / "no" / "dir" / "trace.log").string()},
        {"a directory", dir_.string()},
        {"a place no one may create files, root included", "/proc/qbt610-trace.log"},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // An empty path stands for the variable being unset, not set to an empty value.
        if (path.empty()) {
            ::unsetenv(core::SerialTrace::VARIABLE);
        } else {
            trace_to(path);
        }
        PtyPair pty;
        Com1 com(pty.path);
        SerialPort port;
        ASSERT_EQ(open_standard(port), 0);
        EXPECT_EQ(port.TP_SEND(1, "\x01", 1), 1);
        EXPECT_EQ(pty.drain(), "\x01");
        pty.feed("\x06");
        EXPECT_EQ(port.TP_RECV(1, 1, 1), "\x06");
        pty.feed("Z");
        port.TP_CLEARIN(1);
        EXPECT_EQ(port.TP_RECV(1, 1, 0), "");
    }
    // Also shows that the missing "no/dir" was not created on the way to the trace file.
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
