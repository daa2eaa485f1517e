// Send and Receive against the repeater emulator's own line, run inside the
// test on the program's fake clock: the repeater's pacing, echo and faults,
// and the box and image each leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/emulated_line.h"
#include "tests/support/env_at.h"
#include "tests/support/images.h"
#include "tests/support/radio_rig.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int SEND = 1, RECEIVE = 2;
using support::CHAR_MS;
using support::CHECKSUM_ERROR;
using support::COMPLETE;
using support::data_image;
using support::NOT_RESPONDING;
using support::TIMEOUT;

class Emulated : public support::TransferRig<support::LineTerminal> {
protected:
    // The repeater, holding held when given (else its default image).
    void start(std::vector<std::string> options, std::optional<core::Image> held = std::nullopt) {
        options = repeater_options(std::move(options), held);
        options.insert(options.end(), {"--log", dir_.at("line.log")});
        term.line = nullptr;
        line_.reset();
        line_ = std::make_unique<support::EmulatedLine>(term, options);
        term.line = line_.get();
        open_port(line_->path());
    }
    // The bytes that went one way ("in", "out"), in the order of the log.
    std::vector<double> logged(const std::string& way) const { return support::logged_ms(dir_.at("line.log"), way); }

    std::unique_ptr<support::EmulatedLine> line_;
};

TEST_F(Emulated, SendWithEchoStoresTheImageInTheRepeater) {
    start({"--echo"});
    const core::Image sent = prepare_send();
    run(SEND);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(stored(), sent);
    // The line's time passes on the fake clock, a character at a time.
    const std::vector<double> in = logged("in");
    ASSERT_EQ(in.size(), 129u) << "the request and the image";
    for (std::size_t i = 1; i < in.size(); ++i) EXPECT_GE(in[i] - in[i - 1], CHAR_MS - 0.002) << "byte " << i;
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
    EXPECT_TRUE(session.run.VHF());
    EXPECT_EQ(session.run.FIRST_IF, 48);
    EXPECT_EQ(row(0, 63, 6), "48 MHz");
    // The acknowledgement and the image, back to back, a character time
    // apart to the millisecond the fake clock runs in.
    const std::vector<double> out = logged("out");
    ASSERT_EQ(out.size(), 129u);
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(out[i] - out[i - 1], CHAR_MS, 1.0) << "byte " << i;
}

// Every image that comes in sound is kept in the backup folder, named by the
// device and the image's name; a Send reads nothing first and keeps nothing.
TEST_F(Emulated, ReceiveKeepsTheImageInTheBackupFolderAndASendNothing) {
    core::Image held = data_image("vhf_if48.qb6");
    for (int i = 0; i < 8; ++i) held(core::B_NAME + i) = static_cast<std::uint8_t>("SITE 7  "[i]);
    held(core::B_CHECKSUM) = core::CHECKSUM(held);
    start({"--echo"}, held);
    run(RECEIVE);
    EXPECT_EQ(box_, COMPLETE);
    const auto kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    std::string device = line_->path().substr(5);  // without /dev/
    device.replace(device.find('/'), 1, "+2F");
    EXPECT_THAT(kept[0].filename().string(), testing::EndsWith("_" + device + "_SITE+207_received.QB6"));
    EXPECT_EQ(support::image_of(support::ScratchDir::text(kept[0])), held);

    box_.clear();
    run(SEND);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(backups().size(), 1u);
}

// A backup that cannot be written leaves the Receive as it is without one;
// the serial trace says why.
TEST_F(Emulated, ABackupNotWrittenChangesNothingTheReceiveShows) {
    support::ScratchDir::write(state_.at("state"), std::string_view("a file, not a folder"));
    const support::EnvAt trace("QBT610_TRACE", dir_.at("serial.log"));
    const core::Image held = data_image("vhf_if48.qb6");
    start({"--echo"}, held);
    run(RECEIVE);
    EXPECT_EQ(box_, COMPLETE);
    EXPECT_EQ(session.MAP, held);
    EXPECT_EQ(row(0, 63, 6), "48 MHz");
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_THAT(support::ScratchDir::text(dir_.at("serial.log")), testing::HasSubstr("# backup not kept: "));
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
    EXPECT_FALSE(session.run.EHM());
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
    EXPECT_FALSE(session.run.VHF());
    EXPECT_TRUE(session.run.EHM());
    EXPECT_TRUE(backups().empty()) << "only a sound image is kept";
}

// An image that does not come in whole leaves the one in memory and its band.
TEST_F(Emulated, IncompleteReceiveKeepsTheImageInMemory) {
    const std::vector<std::vector<std::string>> faults = {{"--short-group", "5"}, {"--stop-after", "6"},
                                                          {"--stop-after", "0"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault[0] + " " + fault[1]);
        start(fault, data_image("800_if48.qb6"));
        session.MAP = data_image("vhf_default.qb6");
        session.run = {core::Band::VHF, false, 45, false};
        const core::Image map = session.MAP;
        box_.clear();
        run(RECEIVE);
        EXPECT_EQ(box_, TIMEOUT);
        EXPECT_EQ(session.MAP, map);
        EXPECT_EQ(session.run, (core::RunSettings{core::Band::VHF, false, 45, false}));
        EXPECT_EQ(row(0, 63, 6), "      ");
    }
}

}  // namespace
