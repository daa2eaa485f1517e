// The bytes and sizes of the exchange with the repeater, shared by the
// program's transfer and the repeater emulator.
#pragma once
#include <cstdint>

namespace core::protocol {

constexpr std::uint8_t REQUEST_SEND = 0x01;     // the repeater is to receive an image
constexpr std::uint8_t REQUEST_RECEIVE = 0x16;  // the repeater is to send its image
constexpr std::uint8_t ACK = 0x06;              // a request or a block accepted

// The image travels as 8 blocks of 16 bytes, each in two groups of 8; the
// repeater acknowledges a block of a Send after its second group.
constexpr int BLOCK_SIZE = 16;
constexpr int BLOCK_COUNT = 8;
constexpr int GROUP_SIZE = 8;
constexpr int GROUP_COUNT = 16;

// Every answer is awaited this long, from the start of the read.
constexpr int ANSWER_TIMEOUT_S = 1;

// The line: 300 bit/s, 8 data bits, no parity, 1 stop bit.
constexpr int BAUD = 300;
constexpr int DATA_BITS = 8;
constexpr const char* PARITY = "N";
constexpr int STOP_BITS = 1;

}  // namespace core::protocol
