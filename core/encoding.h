// Channel records to frequencies and tone texts, and back.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/image.h"

namespace core {

// A channel record as the editor and the report show it.
struct Channel {
    double STEP = 0;     // MHz
    double TX_FREQ = 0;  // MHz
    double RX_FREQ = 0;  // MHz
    std::string TX_TONE;  // 5-character CTCSS texts
    std::string RX_TONE;
    std::string ENC_TONE;

    friend bool operator==(const Channel&, const Channel&) = default;
};

// Reference frequency of the band over R; empty when bytes 3 and 4 are both 0,
// an image without a step whose channels cannot be shown or edited.
std::optional<double> channel_step(const Image& img, const RunSettings& run);

// Record k (1 to 14) read with the run settings' band and first IF; empty when
// the image has no step.
std::optional<Channel> DECODE_CHANNEL(const Image& img, const RunSettings& run, int k);

enum class EncodeResult {
    OK,
    NO_STEP,      // STEP is not a positive number
    TX_UNFIT,     // transmit step count outside what the word holds
    RX_UNFIT,     // receive step count likewise
    UNKNOWN_TONE, // a tone text that is not in CTCSS
};

// Writes bytes 1 to 6 of record k, and byte 7 when write_enc (WQZ edition).
// The word holds N directly for VHF and UHF (0 to 65535) and the low 16 bits of
// N for 800 MHz, whose bit 15 stands for N from 98304 to 163839. A step count
// outside that range, possible only with an unusual divider from a loaded or
// received image, would read back as another frequency: the record is then left
// untouched and the result says which word did not fit. Any failure writes nothing.
[[nodiscard]] EncodeResult ENCODE_CHANNEL(Image& img, const RunSettings& run, int k, const Channel& ch,
                                          bool write_enc);

// f moved down onto the step grid; a value within a ten-thousandth of a step
// below a grid point counts as that point. f comes back unchanged when STEP is
// not a positive number.
double SNAP_FREQ(double f, double STEP);

// Tone code to text: codes above 39 count by their low five bits.
std::string_view TONE_TEXT(int code);

// Code of an exact CTCSS text (all 5 characters), empty for any other text.
std::optional<int> TONE_CODE(std::string_view text);

// CTCSS position (1 to 40) of a typed tone: the first entry, leading blanks
// dropped, that the trimmed text begins with. Empty when none does.
std::optional<int> MATCH_TONE(std::string_view typed);

// A frequency as 8 characters with 4 decimals, or 8 asterisks when it does not fit.
std::string freq_text(double mhz);

}  // namespace core
