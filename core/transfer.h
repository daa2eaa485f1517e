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

struct TransferHooks {
    // Each one-byte answer that is looked at, as read: one byte, or empty
    // when nothing came within the second.
    std::function<void(std::string_view answer)> answer;
    // Group g (0 to 15): a Send calls it before the group goes, a Receive
    // after the group has come in.
    std::function<void(int group)> progress;
    std::function<void(int ms)> pause;
};

class Transfer {
public:
    Transfer(SerialPort& port, int port_number, TransferHooks hooks)
        : port_(port), number_(port_number), hooks_(std::move(hooks)) {}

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

private:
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

}  // namespace core
