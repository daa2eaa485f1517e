/*
 * Moves a 128-byte image to or from the repeater over the serial port. Both directions open with a
 * one-byte request that must be acknowledged; a Send then goes out in blocks, each acknowledged
 * before the next, while a Receive reads its groups in turn without answering them. Both end on
 * the checksum byte. send takes the image as it stands, so prepare_for_send has to run first or
 * the closing comparison uses an old checksum.
 */
#include "core/transfer.h"

#include <algorithm>

#include "core/protocol.h"

namespace core {

namespace p = protocol;

namespace {

// The size test comes first because a read that timed out gives an empty answer, which counts as a
// refusal.
bool is_ack(std::string_view answer) {
    return answer.size() == 1 && static_cast<std::uint8_t>(answer[0]) == p::ACK;
}

// Groups count from 0 while image bytes count from 1: group 3 starts at offset 24 and holds bytes
// 25 to 32. The view points into the image, which must outlive it.
std::string_view group_of(const core::Image& image, int group) {
    return {reinterpret_cast<const char*>(image.bytes.data()) + group * p::GROUP_SIZE, p::GROUP_SIZE};
}

// Channel 1's encode tone: 0 sends none.
constexpr int B_ENCODE_TONE_1 = core::record_byte(1, 5);

}  // namespace

bool dual_tone_without_encode(const core::Image& image) {
    return DECODE_COMMON(image).DUAL_TONE && image(B_ENCODE_TONE_1) == 0;
}

void prepare_for_send(core::Image& image, bool multi_channel) {
    if (multi_channel) image(B_CHANNELS) = CHANNEL_COUNT;
    // Computed last, so that it is taken over the channel count just written.
    image(B_CHECKSUM) = CHECKSUM(image);
}

void Transfer::at(Stage stage) {
    if (hooks_.stage) hooks_.stage(stage);
}

Outcome Transfer::send(const core::Image& image) {
    if (!request(p::REQUEST_SEND)) return Outcome::NOT_RESPONDING;
    at(Stage::ACCEPTED);
    if (hooks_.pause) hooks_.pause(PAUSE_MS);
    at(Stage::MOVING);
    if (!send_blocks(image)) return Outcome::TIMEOUT;
    at(Stage::CLOSING);
    const std::string checksum = closing_checksum(image);
    // Compared as strings, so a checksum that never arrives is empty and ends as CHECKSUM_ERROR,
    // not TIMEOUT.
    return checksum == std::string(1, static_cast<char>(image(B_CHECKSUM))) ? Outcome::COMPLETE
                                                                             : Outcome::CHECKSUM_ERROR;
}

Outcome Transfer::receive(std::optional<core::Image>& received) {
    if (!request(p::REQUEST_RECEIVE)) return Outcome::NOT_RESPONDING;
    at(Stage::ACCEPTED);
    at(Stage::MOVING);
    // After a timeout this leaves received empty; a request that is refused returns earlier and
    // leaves it untouched.
    received = receive_groups();
    if (!received) return Outcome::TIMEOUT;
    at(Stage::CLOSING);
    return CHECKSUM(*received) == (*received)(B_CHECKSUM) ? Outcome::COMPLETE : Outcome::CHECKSUM_ERROR;
}

void Transfer::transmit(std::string_view bytes) {
    port_.TP_SEND(number_, bytes, p::ANSWER_TIMEOUT_S);
    port_.TP_FLUSH(number_);
}

std::string Transfer::read_byte() { return port_.TP_RECV(number_, 1, p::ANSWER_TIMEOUT_S); }

std::string Transfer::after_echo(std::uint8_t sent) {
    std::string answer = read_byte();
    // Only one echo is skipped, so this can wait out a second timeout and return empty.
    if (answer.size() == 1 && static_cast<std::uint8_t>(answer[0]) == sent) answer = read_byte();
    return answer;
}

std::string Transfer::shown(std::string answer) {
    if (hooks_.answer) hooks_.answer(answer);
    return answer;
}

bool Transfer::request(std::uint8_t request) {
    port_.before_request(number_);
    port_.TP_CLEAROU(number_);
    transmit(std::string(1, static_cast<char>(request)));
    // Whatever came in before (line noise, our own echo) is not the answer.
    port_.TP_CLEARIN(number_);
    return is_ack(shown(after_echo(request)));
}

bool Transfer::send_blocks(const core::Image& image) {
    for (int k = 0; k < p::BLOCK_COUNT; ++k) {
        if (hooks_.progress) hooks_.progress(2 * k);
        transmit(group_of(image, 2 * k));
        if (hooks_.pause) hooks_.pause(PAUSE_MS);
        if (hooks_.progress) hooks_.progress(2 * k + 1);
        transmit(group_of(image, 2 * k + 1));
        port_.TP_CLEARIN(number_);
        // The echo to expect is the last byte of the block just sent: byte 16 for k = 0, byte 128
        // for k = 7.
        if (!is_ack(shown(after_echo(image(p::BLOCK_SIZE * (k + 1)))))) return false;
    }
    return true;
}

std::string Transfer::closing_checksum(const core::Image& image) {
    // The closing byte means nothing to us; only its likeness to our last
    // byte matters, as for any echo.
    after_echo(image(core::IMAGE_SIZE));
    return shown(read_byte());
}

std::optional<core::Image> Transfer::receive_groups() {
    core::Image received;
    for (int g = 0; g < p::GROUP_COUNT; ++g) {
        const std::string group = port_.TP_RECV(number_, p::GROUP_SIZE, p::ANSWER_TIMEOUT_S);
        // A short group drops the groups already read too, so no partly filled image reaches the
        // caller.
        if (group.size() < p::GROUP_SIZE) return std::nullopt;
        std::copy(group.begin(), group.end(), received.bytes.begin() + g * p::GROUP_SIZE);
        if (hooks_.progress) hooks_.progress(g);
    }
    return received;
}

}  // namespace core
