// The emulator's line keeps the time of the clock it is given: on a fake
// one, a Receive's answer takes its whole line time and no real time. While
// the program's end is closed it sets no time at all and wakes on the open.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "core/protocol.h"
#include "platform/headless.h"
#include "platform/serial_device.h"
#include "tests/support/emulated_line.h"
#include "tests/support/images.h"
#include "tools/radio/line.h"

namespace {

namespace p = core::protocol;

// The repeater holding the pattern image on a pseudo-terminal of its own,
// its line on the fake clock of a headless console.
class LineClock : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(opened); }

    platform::Headless term;
    support::HeadlessLineClock clock{term};
    platform::PseudoTerminal pty;
    const bool opened = pty.open();  // before the cable, which watches the slave from the start
    radio::PseudoTerminalCable cable{pty};
    const core::Image held = support::data_image("pattern.qb6");
    radio::Repeater repeater{held, radio::Faults{}};
    radio::Line line{cable, repeater, clock, radio::LineSetup{}};
};

TEST_F(LineClock, AReceiveOnAFakeClockTakesItsLineTimeAtOnce) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);

    // The program's end, raw at 300 bit/s as the emulator leaves it.
    const int program = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
    const std::int64_t start = term.monotonic_ms();
    const std::uint8_t request = p::REQUEST_RECEIVE;
    ASSERT_EQ(::write(program, &request, 1), 1);

    std::thread serving([&] { EXPECT_EQ(line.run(ends[0]), 0); });
    std::string got;
    pollfd wait{program, POLLIN, 0};
    while (got.size() < 1 + core::IMAGE_SIZE && ::poll(&wait, 1, 10'000) > 0) {
        char buf[256];
        const ssize_t n = ::read(program, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    serving.join();

    EXPECT_EQ(got, std::string(1, static_cast<char>(p::ACK)) + std::string(held.bytes.begin(), held.bytes.end()));
    // The request's character time, the answer 20 ms later, then 129 bytes
    // a character time (10 bits at 300 bit/s) each, to the fake clock's
    // millisecond.
    const std::int64_t line_us = 33'333 + 20'000 + 129 * 33'333;
    EXPECT_EQ(term.monotonic_ms() - start, support::HeadlessLineClock::ms_at(line_us));
    ::close(program);
    ::close(ends[0]);
    ::close(ends[1]);
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

TEST_F(LineClock, AClosedEndSetsNoTimeAndWakesWhenTheProgramOpensIt) {
    ASSERT_GE(cable.opens_fd(), 0);

    const auto serve = [&] {
        radio::Wake wake;
        EXPECT_EQ(line.serve(wake), std::nullopt);
        return wake;
    };
    // Two sessions, each followed by a closed end.
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        const int program = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(program, 0);
        EXPECT_TRUE(readable(cable.opens_fd())) << "the open wakes the line";
        cable.forget_opens();
        EXPECT_FALSE(readable(cable.opens_fd()));
        const radio::Wake open = serve();
        EXPECT_TRUE(open.on_input);
        EXPECT_FALSE(open.on_open);

        const std::uint8_t request = p::REQUEST_RECEIVE;
        ASSERT_EQ(::write(program, &request, 1), 1);
        const std::int64_t asked = term.monotonic_ms();
        EXPECT_EQ(serve().at_us, asked * 1000 + 33'333) << "the request arrives a character time later";
        ::close(program);

        const radio::Wake closed = serve();
        EXPECT_EQ(closed.at_us, std::nullopt) << "a closed end is looked at again by the clock";
        EXPECT_TRUE(closed.on_open);
        EXPECT_FALSE(closed.on_input) << "a hung-up master is always readable";
        EXPECT_FALSE(readable(cable.opens_fd()));
        term.advance(1000);
    }
}

}  // namespace
