// qbt610-radio as the program meets it: over a pseudo-terminal, at the
// speed the program's end sets. Most tests run the line fast; the transfers
// through the serial port operations run at the true 300 bit/s.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "core/data_file.h"
#include "core/protocol.h"
#include "core/serial.h"
#include "raw_end.h"
#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

using ptytest::Bytes;
using ptytest::elapsed_ms;
using ptytest::RawEnd;
using support::data_image;
using support::Emulator;
namespace p = core::protocol;
using steady = std::chrono::steady_clock;

// Plain bytes, so that an image can be joined by concat with the acknowledgement and echo around
// it and compared with what was read.
Bytes image_bytes(const core::Image& img) { return Bytes(img.bytes.begin(), img.bytes.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// The whole text with its white space kept. A file that cannot be opened gives an empty string, so
// callers may poll a log that is not there yet.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parameter says whether the repeater echoes. A test starts the emulator through with_echo and
// puts echoed() before each answer it expects, so one body covers both kinds of line.
class OnTheLine : public testing::TestWithParam<bool> {
protected:
    bool echo() const { return GetParam(); }
    std::vector<std::string> with_echo(std::vector<std::string> args) const {
        if (echo()) args.push_back("--echo");
        return args;
    }
    // What comes back ahead of the answer: the sent bytes themselves with echo, nothing without.
    Bytes echoed(const Bytes& sent) const { return echo() ? sent : Bytes{}; }
};

TEST_P(OnTheLine, ReceiveIsTheAcknowledgementThenTheHeldImage) {
    Emulator radio(with_echo({}));
    RawEnd line(radio.path(), B38400);
    line.write({p::REQUEST_RECEIVE});
    // 129 bytes without echo, the acknowledgement and 128 of image, and 130 with it.
    const Bytes expected =
        concat({echoed({p::REQUEST_RECEIVE}), {p::ACK}, image_bytes(data_image("uhf_default.qb6"))});
    EXPECT_EQ(line.read(expected.size(), 2000), expected);
    EXPECT_EQ(line.read(1, 100), Bytes{}) << "nothing after the image";
}

TEST_P(OnTheLine, SendIsAcknowledgedPerBlockAndTheImageStored) {
    const support::ScratchDir scratch;
    const std::string file = scratch.at(echo() ? "send_echo.QB6" : "send.QB6");
    Emulator radio(with_echo({"--image", file}));
    RawEnd line(radio.path(), B38400);
    const core::Image img = data_image("pattern.qb6");
    line.write({p::REQUEST_SEND});
    EXPECT_EQ(line.read(echo() ? 2 : 1, 1000), concat({echoed({p::REQUEST_SEND}), {p::ACK}}));
    // Blocks go one at a time, each waiting for its answer. Block k starts at byte 16 * k counted
    // from 0, so the eighth covers bytes 112 to 127.
    for (int k = 0; k < p::BLOCK_COUNT; ++k) {
        SCOPED_TRACE(k + 1);
        const Bytes block(img.bytes.begin() + 16 * k, img.bytes.begin() + 16 * k + 16);
        line.write(block);
        Bytes answer{p::ACK};
        // The last block is answered with three bytes instead of one: its own acknowledgement, a
        // closing one, and the checksum of the whole image as the repeater took it.
        if (k == p::BLOCK_COUNT - 1) answer = {p::ACK, p::ACK, core::CHECKSUM(img)};
        const Bytes expected = concat({echoed(block), answer});
        EXPECT_EQ(line.read(expected.size(), 1000), expected);
    }
    EXPECT_EQ(line.read(1, 100), Bytes{});
    // Read while the emulator still runs, so the file has to be written as the Send ends and not
    // when the process does.
    const core::DataFileRead saved = core::read_data_file(file, platform::Access::READ);
    EXPECT_EQ(saved.size, 128u);
    EXPECT_EQ(saved.image, img);
    // And it is the image the repeater now gives back.
    line.write({p::REQUEST_RECEIVE});
    const Bytes back = concat({echoed({p::REQUEST_RECEIVE}), {p::ACK}, image_bytes(img)});
    EXPECT_EQ(line.read(back.size(), 2000), back);
}

// Bool() gives false, then true. The names replace the plain indexes 0 and 1 in the test list and
// may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Echo, OnTheLine, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "echo" : "no_echo"; });

TEST(RadioProgram, FaultOptionsReachTheLine) {
    // The default image as the first case should deliver it: the firmware number 48 in byte 7 and
    // a checksum of 53 in byte 8.
    core::Image bad = data_image("uhf_default.qb6");
    bad(7) = 48;
    bad(8) = 53;
    struct Case {
        std::vector<std::string> args;
        Bytes expected;      // all it answers to a Receive request
        int min_answer_ms;   // before its first byte
    };
    const Case cases[] = {
        {{"--bad-checksum", "--firmware", "48"}, concat({{p::ACK}, image_bytes(bad)}), 20},
        {{"--slow", "250"}, concat({{p::ACK}, image_bytes(data_image("uhf_default.qb6"))}), 250},
        {{"--nak-request"}, {0x15}, 20},
        {{"--silent"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Emulator radio(c.args);
        RawEnd line(radio.path(), B38400);
        // Taken before the write, so a busy machine can lengthen the measured time but not shorten
        // it, and the lower bounds below hold at any load.
        const auto start = steady::now();
        line.write({p::REQUEST_RECEIVE});
        const Bytes first = line.read(1, 1000);
        // The silent case has no first byte to time; its read just runs out.
        if (!c.expected.empty()) {
            EXPECT_GE(elapsed_ms(start), c.min_answer_ms);
        }
        // Asks for one byte more than should be left: of 129 expected, 128 remain after the first.
        // A surplus byte thus lands in the result and fails the comparison.
        const Bytes rest = line.read(c.expected.size(), 500);
        EXPECT_EQ(concat({first, rest}), c.expected);
    }
}

TEST(RadioProgram, ImageFileIsLoadedAndABadOneRefused) {
    const support::ScratchDir scratch;
    const std::string file = scratch.at("held.QB6");
    ASSERT_TRUE(core::store_image(file, data_image("pattern.qb6"), true));
    {
        Emulator radio({"--image", file});
        RawEnd line(radio.path(), B38400);
        line.write({p::REQUEST_RECEIVE});
        EXPECT_EQ(line.read(129, 2000), concat({{p::ACK}, image_bytes(data_image("pattern.qb6"))}));
    }
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "short";
    }
    EXPECT_THROW(Emulator({"--image", file}), std::runtime_error) << "a file that is no image";
    EXPECT_THROW(Emulator({"--image", scratch.at("none/held.QB6")}), std::runtime_error) << "no folder to make it in";
}

TEST(RadioProgram, LogsEveryByteBothWays) {
    const support::ScratchDir scratch;
    const std::string log = scratch.at("radio.log");
    {
        Emulator radio({"--echo", "--once", "--log", log});
        RawEnd line(radio.path(), B38400);
        line.write({p::REQUEST_RECEIVE});
        // The echo of the request, the acknowledgement and 128 bytes of image.
        ASSERT_EQ(line.read(130, 2000).size(), 130u);
        // Closing this end is what lets the emulator finish under --once. The log is read after
        // that, when it is complete.
        line.close();
        radio.wait_exit(3000);  // with --once: until every byte is logged
    }
    std::istringstream lines(read_text(log));
    std::vector<std::pair<std::string, std::string>> entries;  // what, byte
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        std::string ms, what, byte;
        f >> ms >> what >> byte;
        entries.emplace_back(what, byte);
    }
    // One byte in, one echoed and 129 out. The log writes bytes in hexadecimal, so the 73 that
    // opens the image stands as 49.
    ASSERT_EQ(entries.size(), 131u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("in"), std::string("16")));
    EXPECT_EQ(entries[1], std::make_pair(std::string("echo"), std::string("16")));
    EXPECT_EQ(entries[2], std::make_pair(std::string("out"), std::string("06")));
    EXPECT_EQ(entries[3], std::make_pair(std::string("out"), std::string("49"))) << "byte 1 of the image, 73";
}

TEST(RadioProgram, NoiseComesBetweenExchangesAndTheDiscardClearsIt) {
    Emulator radio({"--noise"});
    support::Com1 com(radio.path());
    core::SerialPort port;
    ASSERT_EQ(port.TP_OPEN(1, "", "", 38400, 8, "N", 1), 0);
    // Time for noise to gather on the idle line.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(port.TP_RECV(1, 64, 0).empty()) << "noise while nothing goes on";
    for (int round = 0; round < 2; ++round) {
        // The order matters. The flush waits until the request has left, and the discard after it
        // drops the noise that came up to then. Discarding before the flush would let noise
        // arriving in between stand in front of the acknowledgement.
        port.TP_CLEAROU(1);
        port.TP_SEND(1, std::string(1, static_cast<char>(p::REQUEST_RECEIVE)), 1);
        port.TP_FLUSH(1);
        port.TP_CLEARIN(1);
        const std::string got = port.TP_RECV(1, 129, 1);
        const Bytes expected = concat({{p::ACK}, image_bytes(data_image("uhf_default.qb6"))});
        EXPECT_EQ(Bytes(got.begin(), got.end()), expected);
        // Lets noise gather again, so the second round has something to discard too.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
}

TEST(RadioProgram, AnswersOnAGivenSerialDevice) {
    support::PtyPair cable;  // its slave stands in for a real serial device
    Emulator radio({"--device", cable.path});
    EXPECT_EQ(radio.path(), cable.path);
    // The ends are swapped here: the test holds the master and the emulator opens the slave. The
    // speed of 300 bit/s is therefore the emulator's own setting, as no program has opened the
    // line to set one.
    const termios t = cable.settings();
    EXPECT_EQ(cfgetospeed(&t), speed_t{B300});
    const auto start = steady::now();
    ASSERT_EQ(::write(cable.master, "\x01", 1), 1);
    EXPECT_EQ(cable.drain(300), std::string(1, static_cast<char>(p::ACK)));
    EXPECT_GE(elapsed_ms(start), 20);
}

TEST(RadioProgram, EndsOnSignalsAndRemovesItsLink) {
    const support::ScratchDir scratch;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const std::string link = scratch.at("COM");
        Emulator radio({"--link", link});
        // readlink adds no terminating zero. The cleared buffer and the size less one keep one in
        // place.
        char target[256] = {};
        ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(radio.path(), target);
        radio.signal(sig);
        EXPECT_EQ(radio.wait_exit(2000), 0);
        // lstat looks at the link itself. stat would follow it and fail as well for a link left
        // behind whose terminal is gone.
        struct stat st {};
        EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link is gone";
    }
}

TEST(RadioProgram, WithOnceEndsWhenTheProgramsEndClosesButSurvivesAReopen) {
    Emulator radio({"--once"});
    // A line nobody has opened yet must not count as one that was closed. An empty result from
    // wait_exit means the process still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(radio.wait_exit(0), std::nullopt) << "waits for the program to open its end";
    auto line = std::make_unique<RawEnd>(radio.path(), B38400);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A port change closes the port and opens it again at once.
    line = std::make_unique<RawEnd>(radio.path(), B38400);
    EXPECT_EQ(radio.wait_exit(800), std::nullopt);
    // Being alive is not enough: the emulator must still answer in full after the reopen.
    line->write({p::REQUEST_RECEIVE});
    EXPECT_EQ(line->read(129, 2000).size(), 129u);
    line.reset();
    EXPECT_EQ(radio.wait_exit(2000), 0);
}

// The program's side of the exchange, step by step as the message tables
// have it, on the serial port operations.
class Program {
public:
    explicit Program(core::SerialPort& port) : port_(port) {}

    // One byte; a first byte equal to the last one sent is our own echo.
    std::string answer(std::uint8_t last_sent) {
        std::string b = port_.TP_RECV(1, 1, p::ANSWER_TIMEOUT_S);
        // With echo, the discard after the flush may come before the last echoed byte does, so one
        // such byte can still be ahead of the answer. The comparison cannot tell it from an answer
        // of the same value, so without echo no block sent may end in 6, the acknowledgement's own
        // value.
        if (b.size() == 1 && static_cast<std::uint8_t>(b[0]) == last_sent) b = port_.TP_RECV(1, 1, 1);
        return b;
    }
    bool request(std::uint8_t byte) {
        // Old output is dropped first, then the request is sent and flushed, and input is
        // discarded last, so that what is read next is at most one echoed byte and the answer.
        port_.TP_CLEAROU(1);
        port_.TP_SEND(1, std::string(1, static_cast<char>(byte)), 1);
        port_.TP_FLUSH(1);
        port_.TP_CLEARIN(1);
        return answer(byte) == std::string(1, static_cast<char>(p::ACK));
    }
    static void delay() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

    // Empty when all went well, else the step that failed.
    std::string send(const core::Image& img) {
        if (!request(p::REQUEST_SEND)) return "request";
        delay();
        // A block goes as two groups of 8 with a pause between them. Input is discarded once,
        // after the second group, which also clears the echo of the first.
        for (int k = 0; k < p::BLOCK_COUNT; ++k) {
            const auto* block = reinterpret_cast<const char*>(img.bytes.data()) + 16 * k;
            port_.TP_SEND(1, std::string(block, 8), 1);
            port_.TP_FLUSH(1);
            delay();
            port_.TP_SEND(1, std::string(block + 8, 8), 1);
            port_.TP_FLUSH(1);
            port_.TP_CLEARIN(1);
            // Images count from 1, so the last byte sent is img(16) for the first block and
            // img(128) for the eighth.
            if (answer(img(16 * k + 16)) != std::string(1, static_cast<char>(p::ACK)))
                return "block " + std::to_string(k + 1);
        }
        // Takes the closing byte that follows the last block's acknowledgement, so that the next
        // read gets the checksum. Its value is not compared.
        answer(img(128));
        const std::string checksum = port_.TP_RECV(1, 1, 1);
        // The image must carry its right checksum in byte 8 before it is sent, or a good transfer
        // is reported as failed here.
        if (checksum != std::string(1, static_cast<char>(img(8)))) return "checksum";
        return {};
    }

    // Nothing is returned if the request is not acknowledged. A group cut short by the time-out is
    // copied as far as it came and the loop goes on, so a loss shows when the caller compares the
    // image.
    std::optional<core::Image> receive() {
        if (!request(p::REQUEST_RECEIVE)) return std::nullopt;
        core::Image img;
        for (int g = 0; g < p::GROUP_COUNT; ++g) {
            const std::string group = port_.TP_RECV(1, p::GROUP_SIZE, 1);
            std::copy(group.begin(), group.end(), img.bytes.begin() + 8 * g);
        }
        return img;
    }

private:
    core::SerialPort& port_;
};

// The same parameter and helpers under a suite name of its own. Tests written for OnTheLine do not
// run again here, and this suite needs its own instantiation.
class AtTrueSpeed : public OnTheLine {};

TEST_P(AtTrueSpeed, SendThenReceiveMoveTheExactImageInTheirTrueTime) {
    const support::ScratchDir scratch;
    const std::string file = scratch.at(echo() ? "true_echo.QB6" : "true.QB6");
    Emulator radio(with_echo({"--image", file}));
    support::Com1 com(radio.path());
    core::SerialPort port;
    ASSERT_EQ(port.TP_OPEN(1, "", "", p::BAUD, p::DATA_BITS, p::PARITY, p::STOP_BITS), 0);
    Program program(port);
    const core::Image img = data_image("pattern.qb6");

    auto start = steady::now();
    EXPECT_EQ(program.send(img), "");
    // At 10 bits a byte, one takes 33.3 ms. The request, 128 image bytes and 11 answer bytes make
    // 140, or 4667 ms; the nine pauses of 100 ms bring it to 5567, just above the lower bound.
    const std::int64_t send_ms = elapsed_ms(start);
    // Never quicker than the line; slower only by what a busy machine adds
    // (the excess itself is measured on the bench).
    EXPECT_GT(send_ms, 5500);
    EXPECT_LT(send_ms, 9000);
    EXPECT_EQ(core::read_data_file(file, platform::Access::READ).image, img);

    start = steady::now();
    const auto back = program.receive();
    const std::int64_t receive_ms = elapsed_ms(start);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, img);
    // The request and 129 bytes of answer are 130 characters of 33.3 ms, about 4333 ms.
    EXPECT_GT(receive_ms, 4200);
    EXPECT_LT(receive_ms, 7000);
}

INSTANTIATE_TEST_SUITE_P(Echo, AtTrueSpeed, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "echo" : "no_echo"; });

// A powered repeater stays on the line while the cable is unplugged: one
// emulator serves one session of the program after another, closed for a
// while or opened again at once, and keeps the image a Send gave it. Every
// byte is read and nothing discarded, so a busy machine only slows it down.
TEST(RadioProgram, ServesOneOpenAfterAnother) {
    const support::ScratchDir scratch;
    // Far longer than an answer needs, so that a slow machine delays a session without failing it.
    constexpr int ANSWER_S = 5;
    const std::string file = scratch.at("sessions.QB6");
    Emulator radio({"--image", file});
    support::Com1 com(radio.path());
    const core::Image img = data_image("pattern.qb6");
    const std::string ack(1, static_cast<char>(p::ACK));
    for (int session = 1; session <= 4; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        {
            core::SerialPort port;
            ASSERT_EQ(port.TP_OPEN(1, "", "", 38400, p::DATA_BITS, p::PARITY, p::STOP_BITS), 0);
            // Sends, then waits for the stated number of bytes. There is no echo on this line, so
            // all of them are the answer. The check is an EXPECT because an ASSERT cannot stand in
            // a function that returns a value.
            const auto ask = [&port](const std::string& bytes, int count) {
                EXPECT_EQ(port.TP_SEND(1, bytes, 1), static_cast<int>(bytes.size()));
                return port.TP_RECV(1, count, ANSWER_S);
            };
            // The first session stores the image; the three after it must each read the same one
            // back.
            if (session == 1) {
                ASSERT_EQ(ask(std::string(1, static_cast<char>(p::REQUEST_SEND)), 1), ack);
                for (int k = 0; k < p::BLOCK_COUNT; ++k) {
                    SCOPED_TRACE("block " + std::to_string(k + 1));
                    const std::string block(reinterpret_cast<const char*>(img.bytes.data()) + p::BLOCK_SIZE * k,
                                            p::BLOCK_SIZE);
                    const bool last = k + 1 == p::BLOCK_COUNT;
                    const std::string answer = ask(block, last ? 3 : 1);  // the last: closing byte, checksum
                    ASSERT_EQ(answer.substr(0, 1), ack);
                    if (last) {
                        EXPECT_EQ(answer.substr(2), std::string(1, static_cast<char>(img(8))));
                    }
                }
            } else {
                const std::string back = ask(std::string(1, static_cast<char>(p::REQUEST_RECEIVE)), 129);
                EXPECT_EQ(Bytes(back.begin(), back.end()), concat({{p::ACK}, image_bytes(img)}));
            }
        }
        // Longer than a close that ends --once, or no time at all; then an
        // open and close without a word.
        std::this_thread::sleep_for(std::chrono::milliseconds(session % 2 ? 800 : 0));
        { RawEnd idle(radio.path(), B38400); }
        // Asked without waiting: an empty result means the emulator is still running after the
        // idle open and close.
        EXPECT_EQ(radio.wait_exit(0), std::nullopt) << "the repeater left the line";
    }
    EXPECT_EQ(core::read_data_file(file, platform::Access::READ).image, img);
    radio.signal(SIGTERM);
    EXPECT_EQ(radio.wait_exit(2000), 0);
}

// A figure of the emulator's /proc status: VmRSS or VmHWM in kilobytes, a count.
long status_figure(pid_t pid, const std::string& key) {
    std::istringstream lines(read_text("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Between sessions the emulator sleeps until the next one opens the line,
// before the first and after one that was served alike, and answers it then.
// A busy machine only makes it wake less.
TEST(RadioProgram, SleepsWhileNoOneHoldsTheLine) {
    Emulator radio({});
    // A look every 20 ms would wake it 25 times in this half second.
    const auto wakes_in_half_a_second = [&] {
        const long before = status_figure(radio.pid(), "voluntary_ctxt_switches");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return status_figure(radio.pid(), "voluntary_ctxt_switches") - before;
    };
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        EXPECT_LT(wakes_in_half_a_second(), 5);
        RawEnd line(radio.path(), B38400);
        line.write({p::REQUEST_RECEIVE});
        EXPECT_EQ(line.read(129, 2000).size(), 129u);
    }
    EXPECT_LT(wakes_in_half_a_second(), 5);
}

// A client that floods the line with requests and goes away leaves nothing
// behind: the emulator took no more of the flood than its line carries, and
// the next client's Receive is answered within the program's own time-outs.
TEST(RadioProgram, AFloodGoesWithTheClientThatSentIt) {
    const support::ScratchDir scratch;
    const std::string log = scratch.at("flood.log");
    const std::string file = scratch.at("flood.QB6");
    const core::Image img = data_image("pattern.qb6");
    ASSERT_TRUE(core::store_image(file, img, true));
    Emulator radio({"--image", file, "--log", log});
    const long before_kb = status_figure(radio.pid(), "VmRSS");
    std::size_t written = 0;
    {
        RawEnd flood(radio.path(), B300);
        const int fd = ::open(radio.path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        // Requests to Send: the repeater takes what follows for an image.
        const std::string chunk(64 * 1024, static_cast<char>(p::REQUEST_SEND));
        for (auto held_since = steady::now(); written < 4u << 20 && elapsed_ms(held_since) < 300;) {
            const ssize_t n = ::write(fd, chunk.data(), chunk.size());
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                held_since = steady::now();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ::close(fd);
    }
    EXPECT_LT(status_figure(radio.pid(), "VmHWM") - before_kb, 8 * 1024) << "kB taken by the flood, of " << written;
    // Until the emulator has seen the close: a generous bound, not a measure.
    const auto give_up = steady::now() + std::chrono::seconds(20);
    while (read_text(log).find(" drop ") == std::string::npos && steady::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(read_text(log).find(" drop "), std::string::npos) << "the flood was not dropped";

    support::Com1 com(radio.path());
    core::SerialPort port;
    ASSERT_EQ(port.TP_OPEN(1, "", "", 38400, p::DATA_BITS, p::PARITY, p::STOP_BITS), 0);
    const auto back = Program(port).receive();
    ASSERT_TRUE(back) << "the next client is not answered";
    EXPECT_EQ(*back, img);
}

}  // namespace
