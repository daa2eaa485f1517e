/*
 * Acts out the exchange with one counter, received_: at -1 a request byte is awaited, otherwise it
 * tells how many image bytes have come in. on_byte picks request or image_byte by it, and both
 * only describe the answer as timed bursts, leaving the sending and waiting to the caller. A Send
 * request sets the counter to 0 and the image's last byte sets it back, while a Receive is
 * answered whole from the one request byte.
 */
#include "tools/radio/repeater.h"

#include "core/protocol.h"

namespace radio {

namespace p = core::protocol;

Repeater::Repeater(const core::Image& image, const Faults& faults, int answer_ms,
                   std::optional<std::uint8_t> firmware)
    : image_(image), faults_(faults), answer_ms_(answer_ms), firmware_(firmware) {}

Answer Repeater::on_byte(std::uint8_t byte, std::int64_t at_ms) {
    // A Send the program gave up on must not swallow its next request.
    if (!idle() && at_ms - last_at_ms_ > RESET_AFTER_MS) received_ = -1;
    // Stored after the test above, which needs the time of the previous byte.
    last_at_ms_ = at_ms;
    return idle() ? request(byte) : image_byte(byte);
}

Answer Repeater::request(std::uint8_t byte) {
    Answer a;
    if (byte != p::REQUEST_SEND && byte != p::REQUEST_RECEIVE) return a;  // stray byte
    if (faults_.silent) return a;
    if (faults_.nak_request) {
        a.bursts.push_back({answer_ms_, {NAK}});
        return a;
    }
    if (byte == p::REQUEST_SEND) {
        received_ = 0;
        a.bursts.push_back({answer_ms_, {p::ACK}});
        return a;
    }

    // The faults and the firmware byte go into a copy, so the held image stays as it was received.
    core::Image out = image_;
    if (firmware_) out(core::B_FIRMWARE) = *firmware_;
    if (faults_.bad_checksum) out(core::B_CHECKSUM) = static_cast<std::uint8_t>(core::CHECKSUM(out) + 1);
    Burst burst{answer_ms_, {p::ACK}};
    // With stop_after at 0 the loop ends at once and only the ACK goes out.
    for (int g = 1; g <= p::GROUP_COUNT && !silent_after(g); ++g) {
        const auto* first = out.bytes.data() + (g - 1) * p::GROUP_SIZE;
        if (g == faults_.short_group) {
            burst.bytes.insert(burst.bytes.end(), first, first + SHORT_GROUP_SIZE);
            a.bursts.push_back(std::move(burst));
            burst = Burst{SHORT_GROUP_PAUSE_MS, {}};
            continue;
        }
        burst.bytes.insert(burst.bytes.end(), first, first + p::GROUP_SIZE);
    }
    // Empty when the cut group was the last one, as nothing follows its pause.
    if (!burst.bytes.empty()) a.bursts.push_back(std::move(burst));
    return a;
}

Answer Repeater::image_byte(std::uint8_t byte) {
    Answer a;
    incoming_.bytes[static_cast<std::size_t>(received_++)] = byte;
    if (received_ % p::BLOCK_SIZE != 0) return a;

    const int block = received_ / p::BLOCK_SIZE;
    const int groups = received_ / p::GROUP_SIZE;
    const bool whole = received_ == core::IMAGE_SIZE;
    // The image is kept before the faults are looked at, so it counts as received even when its
    // last acknowledgement is withheld.
    if (whole) {
        received_ = -1;
        image_ = incoming_;
        a.received = image_;
    }
    if (block == faults_.drop_ack || silent_after(groups)) return a;
    Burst burst{answer_ms_, {p::ACK}};
    if (whole) {
        // The image is stored: a closing byte, then the checksum of what came
        // in. The program takes a closing byte equal to the image's last byte
        // for an echo, so it never is.
        const std::uint8_t last = image_(core::IMAGE_SIZE);
        burst.bytes.push_back(last == p::ACK ? 0 : p::ACK);
        const int checksum = core::CHECKSUM(image_) + (faults_.bad_checksum ? 1 : 0);
        burst.bytes.push_back(static_cast<std::uint8_t>(checksum));
    }
    a.bursts.push_back(std::move(burst));
    return a;
}

}  // namespace radio
