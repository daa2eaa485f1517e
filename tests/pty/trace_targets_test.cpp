// Where a serial trace may go: an ordinary file or a FIFO that a reader
// holds, written without waiting; never a terminal. Whatever happens to it
// (no reader, the reader gone, a file-size limit) costs the trace, never the
// port, and never the program.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/serial.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using support::Com1;
using support::PtyPair;

// A request and its answer through a port opened with the trace on.
void exchange_works() {
    PtyPair line;
    Com1 com(line.path);
    core::SerialPort port;
    ASSERT_EQ(port.TP_OPEN(1, "", "", 300, 8, "N", 1), 0);
    EXPECT_EQ(port.TP_SEND(1, "\x01", 1), 1);
    EXPECT_EQ(line.drain(), "\x01");
    line.feed("\x06");
    EXPECT_EQ(port.TP_RECV(1, 1, 1), "\x06");
}

TEST(TraceTargets, AnUnusableTraceCostsOnlyTheTrace) {
    const support::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    const std::string fifo = (dir / "trace.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PtyPair terminal;  // a terminal the trace must never write to

    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a FIFO nobody reads: the open does not wait", fifo},
        {"a terminal", terminal.path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv(core::SerialTrace::VARIABLE, c.path.c_str(), 1);
        exchange_works();
    }
    EXPECT_EQ(terminal.drain(100), "") << "nothing was written to the terminal";

    // A reader that goes away while the trace writes: no broken-pipe signal.
    {
        SCOPED_TRACE("a FIFO whose reader went away");
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ::setenv(core::SerialTrace::VARIABLE, fifo.c_str(), 1);
        PtyPair line;
        Com1 com(line.path);
        core::SerialPort port;
        ASSERT_EQ(port.TP_OPEN(1, "", "", 300, 8, "N", 1), 0);
        char header[256];
        EXPECT_GT(::read(reader, header, sizeof header), 0) << "the trace went to the FIFO";
        ::close(reader);
        EXPECT_EQ(port.TP_SEND(1, "\x01", 1), 1);
        EXPECT_EQ(line.drain(), "\x01");
        line.feed("\x06");
        EXPECT_EQ(port.TP_RECV(1, 1, 1), "\x06");
    }

    // A file-size limit the trace runs into: no signal either.
    {
        SCOPED_TRACE("an ordinary file past the file-size limit");
        ::setenv(core::SerialTrace::VARIABLE, (dir / "trace.log").c_str(), 1);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        exchange_works();
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    ::unsetenv(core::SerialTrace::VARIABLE);
}

}  // namespace
