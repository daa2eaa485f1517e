// Repeaters at remote sites: the companion through a private ser2net serving
// qbt610-radio's line, over RFC 2217 and raw TCP, through a relay that delays
// each way. Transfers take seconds of line time, so the cases run at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/image.h"
#include "core/serial.h"
#include "core/protocol.h"
#include "core/transfer.h"
#include "tests/support/child.h"
#include "tests/support/delay_relay.h"
#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ser2net.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using support::Ran;

// An image whose bytes a telnet line or a terminal would take for its own:
// IAC (0xFF) and CR NUL.
core::Image awkward_image() {
    core::Image img = support::data_image("pattern.qb6");
    for (int b : {20, 21, 47, 128}) img(b) = 0xFF;
    img(30) = 0x0D;
    img(31) = 0x00;
    return img;
}

// Line time of a Send and a Receive at 300 bit/s: 130 bytes each way at least.
constexpr double LINE_TIME_S = 2 * 129 * 10 / 300.0;

class RemoteLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (support::Ser2net::program().empty()) GTEST_SKIP() << "ser2net is not installed (apt-get install ser2net)";
    }
    std::string at(const std::string& name) const { return (dir_.path() / name).string(); }

    static void at_once(std::vector<std::function<void()>> cases) {
        std::vector<std::jthread> threads;
        for (auto& c : cases) threads.emplace_back(std::move(c));
    }

    support::ScratchDir dir_;
};

struct Case {
    bool rfc2217;
    int delay_ms;   // each way
    int jitter_ms;
    bool echo;
    std::string name() const {
        return std::string(rfc2217 ? "rfc2217" : "tcp") + " " + std::to_string(delay_ms) + " ms" +
               (jitter_ms ? " +-" + std::to_string(jitter_ms) : "") + (echo ? " echo" : "");
    }
};

struct Result {
    Ran ran;
    double seconds = 0;
    std::string held;  // the emulator's image afterwards
};

// The server's line runs at 9600 on purpose over RFC 2217: only a client that
// sets 300 gets the line time. Raw TCP has no way to: the server runs 300.
TEST_F(RemoteLine, SendThenVerifyCompletesAtEveryDelayOnBothKindsWithAndWithoutEcho) {
    std::vector<Case> cases;
    for (const bool rfc2217 : {true, false})
        for (const auto& [delay, jitter] : {std::pair{0, 0}, {200, 0}, {600, 0}, {200, 100}})
            for (const bool echo : {false, true}) cases.push_back({rfc2217, delay, jitter, echo});

    const core::Image image = awkward_image();
    support::ScratchDir::write(at("SENT.QB6"), support::bytes_of(image));
    std::vector<Result> results(cases.size());
    std::vector<std::function<void()>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        runs.emplace_back([&, i] {
            const Case& c = cases[i];
            const std::string held = at("HELD" + std::to_string(i) + ".QB6");
            support::ScratchDir::write(held, support::bytes_of(support::data_image("uhf_default.qb6")));
            std::vector<std::string> radio{"--image", held};
            if (c.echo) radio.push_back("--echo");
            support::Emulator emulator(radio);
            support::Ser2net server(dir_.path(), emulator.path(), c.rfc2217, c.rfc2217 ? "9600n81" : "300n81");
            support::DelayRelay relay(server.port(), c.delay_ms, c.jitter_ms);
            const std::string url = std::string(c.rfc2217 ? "rfc2217" : "tcp") + "://127.0.0.1:" +
                                    std::to_string(relay.port()) +
                                    (c.rfc2217 ? "" : "?latency=" + std::to_string(2 * (c.delay_ms + c.jitter_ms)));
            const auto start = std::chrono::steady_clock::now();
            results[i].ran = support::run_child(
                support::image_tool({"send", "--no-backup", "--verify", "--quiet", "--trace",
                                     at("trace" + std::to_string(i)), "--device", url, at("SENT.QB6")}));
            results[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            results[i].held = support::ScratchDir::text(held);
        });
    }
    at_once(std::move(runs));

    core::Image sent = image;
    core::prepare_for_send(sent, false);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Result& r = results[i];
        EXPECT_EQ(r.ran.status, 0) << cases[i].name() << ": " << r.ran.err
                                   << support::ScratchDir::text(at("trace" + std::to_string(i)));
        EXPECT_EQ(r.held, support::bytes_of(sent)) << cases[i].name() << ": the image arrives byte for byte";
        EXPECT_GE(r.seconds, LINE_TIME_S) << cases[i].name() << ": the line ran at 300 bit/s";
    }
}

TEST_F(RemoteLine, ARefusedConnectionIsThePortNotOpened) {
    const Ran ran = support::run_child(support::image_tool(
        {"receive", "--device", "rfc2217://127.0.0.1:" + std::to_string(support::free_loopback_port()), at("GOT.QB6")}));
    EXPECT_EQ(ran.status, 6);
    EXPECT_THAT(ran.err, HasSubstr("127.0.0.1:"));
    EXPECT_THAT(ran.err, HasSubstr(": connection refused"));
    EXPECT_FALSE(fs::exists(at("GOT.QB6")));
}

// The server goes in the middle of a Send: the repeater keeps its image, and
// the companion says the line is lost rather than that the repeater is silent.
TEST_F(RemoteLine, AServerStoppedInTheMiddleOfASendLosesTheLine) {
    const std::string held = at("HELD.QB6");
    const std::string before = support::bytes_of(support::data_image("uhf_default.qb6"));
    support::ScratchDir::write(held, before);
    support::ScratchDir::write(at("SENT.QB6"), support::bytes_of(awkward_image()));
    support::Emulator emulator({"--image", held});
    support::Ser2net server(dir_.path(), emulator.path(), true, "9600n81");
    Ran ran;
    at_once({
        [&] {
            ran = support::run_child(support::image_tool(
                {"send", "--no-backup", "--trace", at("trace"), "--device",
                 "rfc2217://127.0.0.1:" + std::to_string(server.port()), at("SENT.QB6")}));
        },
        [&] {
            // Once the second block is acknowledged: the request's ACK and the first block's come before.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < give_up) {
                const std::string trace = fs::exists(at("trace")) ? support::ScratchDir::text(at("trace")) : "";
                std::size_t acks = 0;
                for (auto p = trace.find("< 06\n"); p != std::string::npos; p = trace.find("< 06\n", p + 1)) ++acks;
                if (acks >= 3) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            server.stop();
        },
    });
    EXPECT_EQ(ran.status, 4) << ran.err;
    EXPECT_THAT(ran.err, HasSubstr("connection lost"));
    EXPECT_EQ(support::ScratchDir::text(held), before);
}

// A fleet mixes a local line and a remote one 200 ms away each way: each keeps its own timing.
TEST_F(RemoteLine, AFleetMixesLocalAndRemoteLines) {
    support::ScratchDir::write(at("SENT.QB6"), support::bytes_of(awkward_image()));
    support::Emulator local({});
    support::Emulator far({"--echo"});
    support::Ser2net server(dir_.path(), far.path(), true, "9600n81");
    support::DelayRelay relay(server.port(), 200);
    support::ScratchDir::write(at("plan"), local.path() + " receive " + at("LOCAL.QB6") + "\nrfc2217://127.0.0.1:" +
                                               std::to_string(relay.port()) + " send " + at("SENT.QB6") + "\n");
    const Ran ran = support::run_child(support::image_tool({"fleet", "--no-backup", "--quiet", at("plan")}));
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_TRUE(fs::exists(at("LOCAL.QB6")));
}

// The port's own exchanges, two on one connection, as the program runs them.
struct Exchanges {
    core::SerialPort port;
    core::Transfer transfer{port, 1, {}};
    explicit Exchanges(int server_port) {
        namespace p = core::protocol;
        EXPECT_EQ(port.open_device(1, "rfc2217://127.0.0.1:" + std::to_string(server_port), p::BAUD, p::DATA_BITS,
                                   p::PARITY, p::STOP_BITS),
                  0)
            << port.open_failure();
    }
    core::Outcome receive() {
        std::optional<core::Image> got;
        return transfer.receive(got);
    }
};

// A repeater that answers after the time-out: its late answer streams in
// while the next request is due, and must not be taken for that one's.
TEST_F(RemoteLine, ALateAnswerIsNeverTheNextExchangesAnswer) {
    support::Emulator emulator({"--slow", "1300"});
    support::Ser2net server(dir_.path(), emulator.path(), true, "9600n81");
    Exchanges line(server.port());
    ASSERT_TRUE(line.port.start_trace(at("trace")));
    EXPECT_EQ(line.receive(), core::Outcome::NOT_RESPONDING) << support::ScratchDir::text(at("trace"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(line.receive(), core::Outcome::NOT_RESPONDING) << support::ScratchDir::text(at("trace"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "it waited for its own answer";
}

// The network drops the connection between two exchanges: the next request
// connects again first, and completes.
TEST_F(RemoteLine, ADroppedConnectionIsMadeAgainBeforeTheNextRequest) {
    support::Emulator emulator({});
    support::Ser2net server(dir_.path(), emulator.path(), true, "9600n81");
    support::DelayRelay relay(server.port(), 0);
    Exchanges line(relay.port());
    ASSERT_TRUE(line.port.start_trace(at("trace")));
    EXPECT_EQ(line.receive(), core::Outcome::COMPLETE);
    relay.drop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(line.receive(), core::Outcome::COMPLETE);
    EXPECT_THAT(support::ScratchDir::text(at("trace")), HasSubstr("connection lost; connect again\n"));
}

}  // namespace
