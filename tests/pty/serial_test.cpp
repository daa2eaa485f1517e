// The serial port operations over real pseudo-terminals. Waits run on the
// headless machine's fake clock unless a test says otherwise.
#include "core/serial.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

using core::SerialPort;
using support::Com1;
using support::PtyPair;

// A SerialPort is driven on one end of a pseudo-terminal while the test plays the device on the
// other end, feeding bytes in and draining what was sent. Com1 and QBT610_COM2 tell the port which
// device its number stands for, so they are set before TP_OPEN. Tests that measure waits hand the
// port a FakeMachine and compare its clock before and after a call; bytes that must arrive during
// a wait are fed from the machine's tick hook, since the call under test holds the only thread.
// The last test has no machine and measures real time with wide bounds.
constexpr std::int64_t ONE_SECOND_MS = platform::ticks_to_ms(18);  // 1 s counted in ticks

struct FakeMachine {
    platform::Headless term;
    // Built from term, so term must stay declared first; the one Headless object fills both of the
    // machine's constructor arguments.
    platform::Machine pc{term, term};
    std::int64_t now() const { return term.monotonic_ms(); }
};

// Opens at 300 baud, 8N1, the frame whose line times the tests below count on: 10 bits a byte, so
// about 33.3 ms each.
int open_standard(SerialPort& port, int n = 1) { return port.TP_OPEN(n, "", "", 300, 8, "N", 1); }

// Compares the four flag words and the output speed. The control characters, VMIN and VTIME among
// them, take no part in the comparison.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

// A pseudo-terminal carries 8 data bits without parity only: other frames
// pass the argument check, then fail the read-back and leave the line as it was.
TEST(SerialOpen, LineSettingsAreCheckedBeforeThePortIsTouched) {
    struct Case {
        int port, baud, data_bits;
        const char* parity;
        int stop_bits;
        int result;
    };
    // The parity letter is taken in either case. A bad frame or speed gives BAD_ARGUMENT, while
    // port numbers 0 and 3 give NO_PORT, the same answer as a device that refuses the frame.
    const Case cases[] = {
        {1, 300, 8, "N", 1, 0},
        {1, 300, 8, "n", 2, 0},
        {1, 9600, 8, "N", 1, 0},
        {1, 300, 7, "e", 1, SerialPort::NO_PORT},
        {1, 300, 8, "M", 1, SerialPort::NO_PORT},
        {1, 300, 8, "s", 2, SerialPort::NO_PORT},
        {1, 300, 5, "O", 1, SerialPort::NO_PORT},
        {1, 300, 4, "N", 1, SerialPort::BAD_ARGUMENT},
        {1, 300, 9, "N", 1, SerialPort::BAD_ARGUMENT},
        {1, 300, 8, "X", 1, SerialPort::BAD_ARGUMENT},
        {1, 300, 8, "", 1, SerialPort::BAD_ARGUMENT},
        {1, 300, 8, "NN", 1, SerialPort::BAD_ARGUMENT},
        {1, 300, 8, "N", 0, SerialPort::BAD_ARGUMENT},
        {1, 300, 8, "N", 3, SerialPort::BAD_ARGUMENT},
        {1, 301, 8, "N", 1, SerialPort::BAD_ARGUMENT},
        {0, 300, 8, "N", 1, SerialPort::NO_PORT},
        {3, 300, 8, "N", 1, SerialPort::NO_PORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " " << c.baud << " " << c.data_bits
                                        << " '" << c.parity << "' " << c.stop_bits);
        PtyPair pty;
        Com1 com(pty.path);
        // Taken before the open, so that a failed open can be compared with the untouched line.
        const termios before = pty.settings();
        SerialPort port;
        EXPECT_EQ(port.TP_OPEN(c.port, "", "", c.baud, c.data_bits, c.parity, c.stop_bits), c.result);
        EXPECT_EQ(port.is_open(c.port), c.result == 0);
        if (c.result != 0) {
            EXPECT_TRUE(same_settings(pty.settings(), before));
        }
        // A second port object shows whether the first one holds the device: it is refused after a
        // successful open and gets in after a failed one. It uses port 1 even where the case asked
        // for port 0 or 3.
        SerialPort other;
        EXPECT_EQ(open_standard(other), c.result == 0 ? SerialPort::NO_PORT : 0)
            << "a failed open holds nothing";
    }
}

TEST(SerialOpen, ABadArgumentLeavesTheOpenPortAlone) {
    PtyPair pty;
    Com1 com(pty.path);
    SerialPort port;
    ASSERT_EQ(open_standard(port), 0);
    EXPECT_EQ(port.TP_OPEN(1, "", "", 300, 8, "Q", 1), SerialPort::BAD_ARGUMENT);
    // An unknown port number is refused before the open port is closed, just like a bad argument.
    // An open of another valid port does close the one before.
    EXPECT_EQ(port.TP_OPEN(3, "", "", 300, 8, "N", 1), SerialPort::NO_PORT);
    EXPECT_TRUE(port.is_open(1));
    // is_open alone would not show that the line still works, so a byte is sent through to the far
    // end.
    EXPECT_EQ(port.TP_SEND(1, "k", 1), 1);
    EXPECT_EQ(pty.drain(), "k");
}

TEST(SerialOpen, SetsARawLineAndRestoresTheDeviceOnClose) {
    struct Case {
        int stop_bits;
        tcflag_t frame;
    };
    for (const Case& c : {Case{1, CS8}, Case{2, CS8 | CSTOPB}}) {
        SCOPED_TRACE(c.stop_bits);
        PtyPair pty;
        Com1 com(pty.path);
        // The inner block ends the port's life before the settings are compared again, so it is
        // the destructor that has to restore them.
        const termios original = pty.settings();
        {
            SerialPort port;
            ASSERT_EQ(port.TP_OPEN(1, "", "", 300, 8, "N", c.stop_bits), 0);
            const termios t = pty.settings();
            // The mask takes in every size, parity and stop bit, so a leftover PARENB or a missing
            // CSTOPB breaks the equality as surely as a wrong size.
            EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.frame);
            EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
            EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
            EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
            EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
            EXPECT_EQ(t.c_oflag & OPOST, 0u);
            // With VMIN and VTIME both 0 a read returns at once with whatever is there, so the
            // port itself has to do the waiting for a count or a time-out.
            EXPECT_EQ(t.c_cc[VMIN], 0);
            EXPECT_EQ(t.c_cc[VTIME], 0);
            EXPECT_EQ(cfgetospeed(&t), speed_t{B300});
        }
        EXPECT_TRUE(same_settings(pty.settings(), original));
    }
}

TEST(SerialOpen, DevicesThatAreNoSerialPortFailAndStayUntouched) {
    const support::ScratchDir scratch;
    const std::string dir = scratch.path().string();
    const std::string file = scratch.at("not_a_port");
    support::ScratchDir::write(file, "data");
    const std::string missing = scratch.at("missing_port");
    for (const std::string& device : {file, missing, dir}) {
        SCOPED_TRACE(device);
        Com1 com(device);
        SerialPort port;
        EXPECT_EQ(open_standard(port), SerialPort::NO_PORT);
        EXPECT_FALSE(port.is_open(1));
    }
    // Still 4 bytes, the length of "data": the failed open neither truncated the file nor wrote to
    // it.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_NE(::access(missing.c_str(), F_OK), 0) << "a missing device is not created";
}

TEST(SerialOpen, PortsNameTheirDevicesByEnvironment) {
    ::unsetenv("QBT610_COM1");
    ::unsetenv("QBT610_COM2");
    EXPECT_EQ(platform::serial_port_path(1), "/dev/ttyS0");
    EXPECT_EQ(platform::serial_port_path(2), "/dev/ttyS1");
    EXPECT_EQ(platform::serial_port_path(3), std::nullopt);
    ::setenv("QBT610_COM2", "/dev/ttyUSB0", 1);
    // The same call gave /dev/ttyS1 just before, so the variable is looked up on each call and not
    // remembered from the first.
    EXPECT_EQ(platform::serial_port_path(2), "/dev/ttyUSB0");
    ::unsetenv("QBT610_COM2");
}

TEST(SerialOpen, ADeviceHeldElsewhereIsRefusedAndFreedOnClose) {
    PtyPair pty;
    Com1 com(pty.path);
    // Held by pointer so that the test can destroy this port while second lives on.
    auto first = std::make_unique<SerialPort>();
    ASSERT_EQ(open_standard(*first), 0);
    SerialPort second;
    EXPECT_EQ(open_standard(second), SerialPort::NO_PORT);
    // Opening again closes first, so the port's own hold is no obstacle.
    EXPECT_EQ(open_standard(*first), 0);
    // No explicit close: destroying the port must give up its hold, or the next open is refused.
    first.reset();
    EXPECT_EQ(open_standard(second), 0);
}

TEST(SerialOpen, OpeningAnotherPortClosesTheOneBefore) {
    PtyPair one, two;
    Com1 com(one.path);
    ::setenv("QBT610_COM2", two.path.c_str(), 1);
    const termios original = one.settings();
    SerialPort port;
    ASSERT_EQ(open_standard(port, 1), 0);
    ASSERT_EQ(open_standard(port, 2), 0);
    EXPECT_FALSE(port.is_open(1));
    EXPECT_TRUE(port.is_open(2));
    // The implied close restores the first device's settings too, not only its hold.
    EXPECT_TRUE(same_settings(one.settings(), original));
    SerialPort other;
    EXPECT_EQ(open_standard(other, 1), 0) << "port 1 is free again";
    ::unsetenv("QBT610_COM2");
}

TEST(SerialNotOpen, EveryOperationReturnsAtOnceWithoutEffect) {
    PtyPair pty;
    // Where no port is opened, nothing else sets the line raw. In the usual line mode "xy" would
    // wait for a line end and be echoed, and the echo would turn up in the drain below.
    pty.make_raw();
    Com1 com(pty.path);
    struct Case {
        const char* name;
        bool open_port_1;  // port 1 open, port 2 used
    };
    for (const Case c : {Case{"never opened", false}, Case{"another port", true}}) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        SerialPort port(&m.pc);
        if (c.open_port_1) {
            ASSERT_EQ(open_standard(port, 1), 0);
        }
        pty.feed("xy");
        // The fake clock must stand still across all five calls, although the receive is given a
        // time-out of 1: a port that is not open has nothing to wait for.
        const std::int64_t start = m.now();
        EXPECT_EQ(port.TP_SEND(2, "abc", 1), 0);
        port.TP_FLUSH(2);
        port.TP_CLEAROU(2);
        port.TP_CLEARIN(2);
        EXPECT_EQ(port.TP_RECV(2, 1, 1), "");
        EXPECT_EQ(m.now(), start);
        EXPECT_EQ(pty.drain(50), "");
        if (c.open_port_1) {
            EXPECT_EQ(port.TP_RECV(1, 2, 1), "xy") << "the open port kept its input";
        }
        // The never opened case leaves "xy" unread. It is taken out here so that it cannot stand
        // in for the input of the next case.
        char sink[8];
        while (::read(pty.slave, sink, sizeof sink) > 0) {
        }
    }
    // A failed open must count as not open: the receive on port 1 returns without using up its
    // time-out.
    FakeMachine m;
    SerialPort failed(&m.pc);
    Com1 missing("/nonexistent/qbt610");
    const std::int64_t start = m.now();
    EXPECT_EQ(open_standard(failed), SerialPort::NO_PORT);
    EXPECT_EQ(failed.TP_RECV(1, 8, 1), "");
    EXPECT_EQ(m.now(), start);
}

// An open port on a pty, on the fake clock.
struct OpenPort : testing::Test {
    PtyPair pty;
    Com1 com{pty.path};
    FakeMachine m;
    // Declared last because it uses pty, com and m. Members are destroyed in reverse, so the port
    // closes while its device and its machine still exist.
    SerialPort port{&m.pc};
    void SetUp() override { ASSERT_EQ(open_standard(port), 0); }

    // Runs action on the first tick at or after at (fake ms).
    void at(std::int64_t when, std::function<void()> action) {
        // Shared, because the hook is copied into the next one that at() installs, and every copy
        // must agree on whether the action has run.
        auto done = std::make_shared<bool>(false);
        // Keeps the hook that was there and calls it first, so several at() calls add up.
        // Assigning tick_hook directly drops all the earlier ones.
        m.pc.tick_hook = [this, when, action, done, chained = m.pc.tick_hook] {
            if (chained) chained();
            if (!*done && m.now() >= when) {
                *done = true;
                action();
            }
        };
    }
};

TEST_F(OpenPort, ReceiveReturnsAsSoonAsTheCountIsReached) {
    pty.feed("ABCDEFGHIJ");
    const std::int64_t start = m.now();
    EXPECT_EQ(port.TP_RECV(1, 8, 1), "ABCDEFGH");
    EXPECT_EQ(m.now(), start);
    // The first call took 8 of the 10 bytes fed. "I" and "J" must survive it, and the third call
    // returns the lone "J" when its time-out ends.
    EXPECT_EQ(port.TP_RECV(1, 1, 1), "I") << "bytes beyond the count wait for the next read";
    EXPECT_EQ(port.TP_RECV(1, 8, 1), "J");
}

TEST_F(OpenPort, ReceiveEndsWhenTheLastAwaitedByteArrives) {
    const std::int64_t start = m.now();
    at(start + 300, [this] { pty.feed("1234"); });
    at(start + 600, [this] { pty.feed("5678"); });
    EXPECT_EQ(port.TP_RECV(1, 8, 1), "12345678");
    EXPECT_GE(m.now(), start + 600);
    // About 18 ticks make a second, so one tick is near 55 ms. The bytes are fed on the first tick
    // at or after 600, and 60 leaves room for that one tick.
    EXPECT_LT(m.now(), start + 600 + 60) << "no longer than a tick after the byte";
}

TEST_F(OpenPort, ReceiveTimeOutRunsFromTheStartOfTheCall) {
    int ticks = 0;
    m.pc.tick_hook = [&] { ++ticks; };
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> arrivals;  // ms after the start
        std::string expected;
    };
    // In the second case 2 + 1 + 1 bytes arrive, 4 of the 8 asked for. If each byte restarted the
    // time-out, the call would last until well after 950 ms and fail the exact comparison below.
    const Case cases[] = {
        {"nothing arrives", {}, ""},
        {"bytes keep coming, never enough", {{400, "ab"}, {800, "c"}, {950, "d"}}, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t start = m.now();
        ticks = 0;
        // Chained hooks: each arrival on its own tick.
        m.pc.tick_hook = [&] { ++ticks; };
        // Must follow the assignment above, which clears the arrivals of the case before; at()
        // then chains onto the fresh counter.
        for (const auto& [ms, bytes] : c.arrivals) at(start + ms, [this, b = bytes] { pty.feed(b); });
        EXPECT_EQ(port.TP_RECV(1, 8, 1), c.expected);
        EXPECT_EQ(m.now() - start, ONE_SECOND_MS);
        EXPECT_GE(ticks, 17) << "the clock keeps running while the port waits";
    }
}

TEST_F(OpenPort, ReceiveEndsAtAHangUpWithWhatArrived) {
    const std::int64_t start = m.now();
    at(start + 200, [this] { pty.feed("ok"); });
    at(start + 400, [this] {
        ::close(pty.master);
        pty.master = -1;
    });
    EXPECT_EQ(port.TP_RECV(1, 8, 1), "ok");
    // The hang-up comes on the first tick from 400 ms on, and 60 ms more allows for that tick.
    // Without noticing it the call would run to its full time-out.
    EXPECT_LT(m.now(), start + 460);
}

TEST_F(OpenPort, ClearInputDiscardsOnlyWhatArrivedBefore) {
    pty.feed("stale");
    port.TP_CLEARIN(1);
    // A time-out of 0 only looks at what is already there.
    EXPECT_EQ(port.TP_RECV(1, 1, 0), "");
    pty.feed("\x06");
    EXPECT_EQ(port.TP_RECV(1, 1, 1), "\x06");
}

TEST_F(OpenPort, SendQueuesInOrder) {
    // The length is given because the second byte is zero and would end a plain literal. The line
    // feed is the byte that output processing would expand to carriage return and line feed.
    const std::string image_group("\x01\x00\xff\x06\x16\r\n\x11", 8);
    EXPECT_EQ(port.TP_SEND(1, "\x01", 1), 1);
    EXPECT_EQ(port.TP_SEND(1, image_group, 1), 8);
    EXPECT_EQ(pty.drain(), "\x01" + image_group) << "raw: nothing translated or swallowed";
}

TEST(SerialFlush, WaitsForTheLineTimeOfWhatWasSent) {
    struct Case {
        const char* name;
        int baud, data_bits;
        const char* parity;
        int stop_bits;
        std::vector<int> sends;     // byte counts, back to back
        bool clear_output;          // TP_CLEAROU after the sends
        std::int64_t flush_ms;      // how long TP_FLUSH then waits
    };
    // The waits are bits over speed, rounded up: 8 bytes of 10 bits at 300 baud take 266.7 ms, so
    // 267; with two stop bits 88 bits take 293.3, so 294; at 9600 baud 8.3 becomes 9. Each send is
    // rounded by itself, so 1 and then 8 bytes give 34 + 267 = 301, not the 300 of 90 bits.
    const Case cases[] = {
        {"one request byte", 300, 8, "N", 1, {1}, false, 34},
        {"a group of 8", 300, 8, "N", 1, {8}, false, 267},
        {"request then group queue up", 300, 8, "N", 1, {1, 8}, false, 34 + 267},
        {"two stop bits", 300, 8, "N", 2, {8}, false, 294},
        {"faster line", 9600, 8, "N", 1, {8}, false, 9},
        {"discarded output leaves one character", 300, 8, "N", 1, {8}, true, 34},
        {"nothing sent", 300, 8, "N", 1, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        Com1 com(pty.path);
        FakeMachine m;
        int ticks = 0;
        m.pc.tick_hook = [&] { ++ticks; };
        SerialPort port(&m.pc);
        ASSERT_EQ(port.TP_OPEN(1, "", "", c.baud, c.data_bits, c.parity, c.stop_bits), 0);
        const std::int64_t start = m.now();
        for (int n : c.sends) port.TP_SEND(1, std::string(static_cast<std::size_t>(n), 'x'), 1);
        if (c.clear_output) port.TP_CLEAROU(1);
        port.TP_FLUSH(1);
        EXPECT_EQ(m.now() - start, c.flush_ms);
        // Waits of 34 or 9 ms can fall between two ticks, so only the long ones are checked; the
        // shortest of these is 267 ms.
        if (c.flush_ms > 100) {
            EXPECT_GE(ticks, 2) << "the clock keeps running while the port waits";
        }
        const std::int64_t after = m.now();
        port.TP_FLUSH(1);
        EXPECT_EQ(m.now(), after) << "an idle line needs no wait";
    }
}

TEST(SerialFlush, TheLineTimeRunsFromTheSendNotFromTheFlush) {
    PtyPair pty;
    Com1 com(pty.path);
    FakeMachine m;
    SerialPort port(&m.pc);
    ASSERT_EQ(open_standard(port), 0);
    const std::int64_t start = m.now();
    port.TP_SEND(1, "12345678", 1);
    m.pc.delay_ms(100);
    port.TP_FLUSH(1);
    // The 100 ms that passed before the flush count towards the 267, leaving 167 to wait.
    EXPECT_EQ(m.now() - start, 267);
    // A send on a line idle for long starts from now.
    m.pc.delay_ms(1000);
    const std::int64_t later = m.now();
    port.TP_SEND(1, "1", 1);
    port.TP_FLUSH(1);
    EXPECT_EQ(m.now() - later, 34);
}

// The few waits in real time: without a machine the port polls the device.
TEST(SerialRealTime, ReceiveTimesOutAfterItsTicksAndReturnsEarlyOnTheCount) {
    PtyPair pty;
    Com1 com(pty.path);
    SerialPort port;
    ASSERT_EQ(open_standard(port), 0);
    using clock = std::chrono::steady_clock;
    const auto ms_since = [](clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - t).count();
    };
    auto t0 = clock::now();
    EXPECT_EQ(port.TP_RECV(1, 1, 1), "");
    // The lower bound catches a receive that gives up early.
    EXPECT_GE(ms_since(t0), ONE_SECOND_MS);
    // Upper bounds tell a second wait from a late wake-up on a busy machine.
    EXPECT_LT(ms_since(t0), 2 * ONE_SECOND_MS);

    t0 = clock::now();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(::write(pty.master, "AB", 2), 2);
    });
    // From the thread's start to its join only EXPECT is used: an ASSERT that failed would return
    // and destroy a joinable thread, which ends the whole program.
    EXPECT_EQ(port.TP_RECV(1, 2, 1), "AB");
    EXPECT_LT(ms_since(t0), ONE_SECOND_MS) << "ends on the count, not at the time-out";
    writer.join();

    t0 = clock::now();
    port.TP_SEND(1, "12345678", 1);
    port.TP_FLUSH(1);
    // 80 bits at 300 baud take 266.7 ms, and ms_since cuts to whole milliseconds.
    EXPECT_GE(ms_since(t0), 266);
    EXPECT_LT(ms_since(t0), 266 + ONE_SECOND_MS) << "the line time, not the bound behind it";
}

}  // namespace
