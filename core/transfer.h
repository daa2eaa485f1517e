// The PC's end of the exchange with the repeater, step for step as its
// message sequence runs. Nothing here draws: the hooks show the answers and
// the progress, and make the pauses.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/image.h"
#include "core/serial.h"

namespace core {

// The pause between the two groups of a block of a Send, and after its request.
constexpr int PAUSE_MS = 100;

// How an exchange ended.
enum class Outcome { NOT_RESPONDING, TIMEOUT, CHECKSUM_ERROR, COMPLETE };
inline constexpr std::size_t OUTCOME_COUNT = static_cast<std::size_t>(Outcome::COMPLETE) + 1;

// Where an exchange has got to: the request accepted, the image about to
// travel, the image gone over whole (a Receive's checksum still to compare,
// a Send's still to come).
enum class Stage { ACCEPTED, MOVING, CLOSING };

struct TransferHooks {
    // Each one-byte answer that is looked at, as read: one byte, or empty
    // when nothing came within the second.
    std::function<void(std::string_view answer)> answer;
    // Group g (0 to 15): a Send calls it before the group goes, a Receive
    // after the group has come in.
    std::function<void(int group)> progress;
    std::function<void(int ms)> pause;
    std::function<void(Stage stage)> stage;
};

class Transfer {
public:
    Transfer(SerialPort& port, int port_number, TransferHooks hooks)
        : port_(port), number_(port_number), hooks_(std::move(hooks)) {}

    // The whole Send: the request, the 8 blocks, and the repeater's checksum
    // held against byte 8.
    Outcome send(const core::Image& image);
    // The whole Receive: received holds the image when it came in whole, also
    // with a checksum that does not match.
    Outcome receive(std::optional<core::Image>& received);

private:
    // The request byte, then its acknowledgement: true when the repeater accepted.
    bool request(std::uint8_t request);

    // Send: the 8 blocks, each acknowledged; false at the first block that is not.
    bool send_blocks(const core::Image& image);
    // Send: what the repeater says after the last block: the closing byte
    // (and, when it equals byte 128, the one after it), then its checksum,
    // returned as read.
    std::string closing_checksum(const core::Image& image);

    // Receive: the 16 groups into a fresh image; nothing at the first group
    // that does not come in whole within its second.
    std::optional<core::Image> receive_groups();

    void at(Stage stage);
    void transmit(std::string_view bytes);  // queued and gone down the line
    std::string read_byte();
    // One answer byte; a first byte equal to the byte sent last is our own
    // echo on a half-duplex cable, and the byte after it is the answer.
    std::string after_echo(std::uint8_t sent);
    // An answer the user may watch (the diagnostic display).
    std::string shown(std::string answer);

    SerialPort& port_;
    int number_;
    TransferHooks hooks_;
};

// The repeater would decode two tones but has none to send on channel 1; a
// Send of such an image is refused before it starts.
bool dual_tone_without_encode(const core::Image& image);

// What a Send writes into the image before it goes, and keeps there: the
// channel count in the multi-channel edition, and the checksum.
void prepare_for_send(core::Image& image, bool multi_channel);

}  // namespace core
