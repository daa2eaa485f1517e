// The time an exchange with the repeater emulator takes on the line alone:
// every byte both ways at 300 bit/s, the emulator's answer delays and the
// Send's pauses. What a transfer's wall time is held against.
#pragma once
#include "core/image.h"
#include "core/protocol.h"
#include "core/transfer.h"

namespace bench {

constexpr int ANSWER_MS = 20;  // the emulator's time before it answers (its default)
constexpr double CHAR_MS = 10.0 * 1000.0 / core::protocol::BAUD;

inline double send_line_ms() {
    namespace p = core::protocol;
    const double request = CHAR_MS + ANSWER_MS + CHAR_MS;  // 0x01, then ACK
    const double block = p::BLOCK_SIZE * CHAR_MS + ANSWER_MS + CHAR_MS;
    const double closing = 2 * CHAR_MS;  // the closing byte and the checksum
    return request + p::BLOCK_COUNT * block + closing + (1 + p::BLOCK_COUNT) * core::PAUSE_MS;
}

inline double receive_line_ms() { return CHAR_MS + ANSWER_MS + (1 + core::IMAGE_SIZE) * CHAR_MS; }

}  // namespace bench
