// Send and Receive against the qbt610-radio binary, in real time: the
// repeater's own pacing, echo and faults, and the box and image each leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "radio_fixture.h"
#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

using apptest::bytes_of;

constexpr int SEND = 1, RECEIVE = 2;
const std::string RADIO_BINARY = QBT610_BINARY_DIR "/qbt610-radio";

using apptest::CHECKSUM_ERROR;
using apptest::COMPLETE;
using apptest::NOT_RESPONDING;
using apptest::TIMEOUT;
using support::data_image;

class Emulated : public apptest::RadioFixture<apptest::RealTimeTerminal> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(RADIO_BINARY)) GTEST_SKIP() << "no " << RADIO_BINARY;
        RadioFixture::SetUp();
        // Whichever box ends the transfer is answered as soon as it shows.
        term.on_wait = [this] {
            const std::string text = row(11, 34, 25);
            for (const std::string* box : {&NOT_RESPONDING, &TIMEOUT, &CHECKSUM_ERROR, &COMPLETE})
                if (box_.empty() && text == *box) {
                    box_ = text;
                    term.key(ui::key::ENTER);
                }
        };
    }

    // The repeater, holding held when given (else its default image).
    void start(std::vector<std::string> options, std::optional<core::Image> held = std::nullopt) {
        if (held) support::ScratchDir::write(image_file(), bytes_of(*held));
        options.insert(options.end(), {"--image", image_file()});
        const std::string link = (dir_.path() / "com1").string();
        options.insert(options.begin(), {"--link", link});
        emulator_ = std::make_unique<support::Emulator>(RADIO_BINARY, options);
        open_port(link);
    }
    // Starts the transfer at once, or after ms of the prompt.
    void run(int choice, int after_ms = 0) {
        term.key(ui::key::ENTER, after_ms ? term.monotonic_ms() + after_ms : -1);
        radio(choice);
    }
    // What the repeater stored; nothing when no whole image came in.
    std::optional<core::Image> stored() const {
        if (!std::filesystem::exists(image_file())) return std::nullopt;
        return apptest::image_of(support::ScratchDir::text(image_file()));
    }
    std::string image_file() const { return (dir_.path() / "radio.qb6").string(); }

    // A Send whose image differs from the repeater's default.
    core::Image prepare_send() {
        session.MAP(core::B_NAME) = 'T';
        core::Image sent = session.MAP;
        sent(core::B_CHECKSUM) = core::CHECKSUM(sent);
        return sent;
    }

    support::ScratchDir dir_;
    std::unique_ptr<support::Emulator> emulator_;
    std::string box_;
};

TEST_F(Emulated, SendWithEchoStoresTheImageInTheRepeater) {
    start({"--echo"});
    const core::Image sent = prepare_send();
    run(SEND);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(stored(), sent);
}

// Noise while the prompt stands is discarded before the request is answered.
TEST_F(Emulated, SendAfterLineNoiseCompletes) {
    start({"--noise"});
    const core::Image sent = prepare_send();
    run(SEND, 1500);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(stored(), sent);
}

TEST_F(Emulated, ReceiveTakesTheRepeatersImageAndBand) {
    const core::Image held = data_image("vhf_if48.qb6");
    start({"--echo"}, held);
    run(RECEIVE);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(session.MAP, held);
    EXPECT_TRUE(session.run.VHF);
    EXPECT_EQ(session.run.FIRST_IF, 48);
    EXPECT_EQ(row(0, 63, 6), "48 MHz");
}

TEST_F(Emulated, SilentRepeaterDoesNotRespondToASend) {
    start({"--silent"});
    run(SEND);
    EXPECT_EQ(box_, NOT_RESPONDING);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(Emulated, RefusedReceiveLeavesTheImage) {
    start({"--nak-request"}, data_image("800_default.qb6"));
    const core::Image map = session.MAP;
    run(RECEIVE);
    EXPECT_EQ(box_, NOT_RESPONDING);
    EXPECT_EQ(session.MAP, map);
    EXPECT_FALSE(session.run.EHM);
}

TEST_F(Emulated, DroppedAcknowledgementEndsTheSendPartWay) {
    start({"--drop-ack", "3"});
    const core::Image sent = prepare_send();
    run(SEND);
    EXPECT_EQ(box_, TIMEOUT);
    EXPECT_EQ(stored(), std::nullopt);  // the image went only in part
    EXPECT_EQ(session.MAP, sent);
}

TEST_F(Emulated, WrongChecksumAfterASendIsReported) {
    start({"--bad-checksum"});
    const core::Image sent = prepare_send();
    run(SEND);
    EXPECT_EQ(box_, CHECKSUM_ERROR);
    EXPECT_EQ(stored(), sent);
}

TEST_F(Emulated, ReceivedImageWithAWrongChecksumIsKeptWithItsBand) {
    const core::Image held = data_image("800_default.qb6");
    start({"--bad-checksum"}, held);
    run(RECEIVE);
    EXPECT_EQ(box_, CHECKSUM_ERROR);
    core::Image expected = held;
    expected(core::B_CHECKSUM) = static_cast<std::uint8_t>(core::CHECKSUM(held) + 1);
    EXPECT_EQ(session.MAP, expected);
    EXPECT_FALSE(session.run.VHF);
    EXPECT_TRUE(session.run.EHM);
}

// An image that does not come in whole leaves the one in memory and its band.
TEST_F(Emulated, IncompleteReceiveKeepsTheImageInMemory) {
    const std::vector<std::vector<std::string>> faults = {{"--short-group", "5"}, {"--stop-after", "6"},
                                                          {"--stop-after", "0"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault[0] + " " + fault[1]);
        start(fault, data_image("800_if48.qb6"));
        session.MAP = data_image("vhf_default.qb6");
        session.run = {true, false, 45, false};
        const core::Image map = session.MAP;
        box_.clear();
        run(RECEIVE);
        EXPECT_EQ(box_, TIMEOUT);
        EXPECT_EQ(session.MAP, map);
        EXPECT_EQ(session.run, (core::RunSettings{true, false, 45, false}));
        EXPECT_EQ(row(0, 63, 6), "      ");
    }
}

}  // namespace
