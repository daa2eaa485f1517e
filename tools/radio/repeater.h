// The repeater's side of the exchange, byte by byte, apart from any line or
// clock: fed each byte as it arrives, it says what to send back and when.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/image.h"

namespace radio {

// What a refusal looks like; the program takes anything but ACK as one.
constexpr std::uint8_t NAK = 0x15;

// A state left half way resets after this much silence from the program.
constexpr std::int64_t RESET_AFTER_MS = 2000;
// A short group is followed by this much silence, longer than the program's
// one-second read, so it sees the group short.
constexpr int SHORT_GROUP_PAUSE_MS = 1500;
constexpr int SHORT_GROUP_SIZE = 4;

struct Faults {
    bool silent = false;       // never answers
    bool nak_request = false;  // refuses every request
    int drop_ack = 0;          // block 1 to 8 of a Send left unacknowledged; 0: none
    bool bad_checksum = false; // a wrong checksum: the final byte of a Send, byte 8 of a Receive
    int short_group = 0;       // group 1 to 16 of a Receive cut short; 0: none
    int stop_after = -1;       // goes silent after this many groups; -1: never

    friend bool operator==(const Faults&, const Faults&) = default;
};

// Bytes to send back to back, pause_ms after what was sent before.
struct Burst {
    int pause_ms = 0;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Burst&, const Burst&) = default;
};

struct Answer {
    std::vector<Burst> bursts;
    std::optional<core::Image> received;  // a whole image came in and is now held
};

class Repeater {
public:
    // answer_ms: the time the repeater takes before it answers. firmware,
    // when given, is the version reported in byte 7 of every image it sends.
    Repeater(const core::Image& image, const Faults& faults, int answer_ms = 20,
             std::optional<std::uint8_t> firmware = std::nullopt);

    // A byte from the program, arrived at at_ms (any monotonic scale).
    Answer on_byte(std::uint8_t byte, std::int64_t at_ms);

    // The program's end has gone: an exchange it left half way ends with it.
    void hang_up() { received_ = -1; }
    // Between exchanges: no image coming in.
    bool idle() const { return received_ < 0; }
    const core::Image& image() const { return image_; }

private:
    Answer request(std::uint8_t byte);
    Answer image_byte(std::uint8_t byte);
    bool silent_after(int groups) const { return faults_.stop_after >= 0 && groups > faults_.stop_after; }

    core::Image image_;
    core::Image incoming_;
    Faults faults_;
    int answer_ms_;
    std::optional<std::uint8_t> firmware_;
    int received_ = -1;  // bytes of the image coming in; -1 between exchanges
    std::int64_t last_at_ms_ = 0;
};

}  // namespace radio
