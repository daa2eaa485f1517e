// The program's Send and Receive against the qbt610-radio binary, in real
// time at the true 300 bit/s: the repeater's own pacing and echo on a real
// pseudo-terminal, and the box and image each leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/radio_rig.h"

namespace {

constexpr int SEND = 1, RECEIVE = 2;
const std::string RADIO_BINARY = QBT610_BINARY_DIR "/qbt610-radio";

class ProgramAtTrueSpeed : public support::TransferRig<support::RealTimeTerminal> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(RADIO_BINARY)) GTEST_SKIP() << "no " << RADIO_BINARY;
        TransferRig::SetUp();
    }

    void start(std::vector<std::string> options, std::optional<core::Image> held = std::nullopt) {
        options = repeater_options(std::move(options), held);
        const std::string link = dir_.at("com1");
        options.insert(options.begin(), {"--link", link});
        emulator_ = std::make_unique<support::Emulator>(RADIO_BINARY, options);
        open_port(link);
    }

    std::unique_ptr<support::Emulator> emulator_;
};

TEST_F(ProgramAtTrueSpeed, SendWithEchoStoresTheImageInTheRepeater) {
    start({"--echo"});
    const core::Image sent = prepare_send();
    run(SEND);
    EXPECT_EQ(box_, support::COMPLETE);
    EXPECT_EQ(stored(), sent);
}

TEST_F(ProgramAtTrueSpeed, ReceiveTakesTheRepeatersImageAndBand) {
    const core::Image held = support::data_image("vhf_if48.qb6");
    start({"--echo"}, held);
    run(RECEIVE);
    EXPECT_EQ(box_, support::COMPLETE);
    EXPECT_EQ(session.MAP, held);
    EXPECT_TRUE(session.run.VHF());
    EXPECT_EQ(session.run.FIRST_IF, 48);
    EXPECT_EQ(row(0, 63, 6), "48 MHz");
}

}  // namespace
