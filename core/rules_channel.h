// The repeater's channel rules as data: each band's ranges, code and
// reference, the dividers the program writes, the tone codes and what the
// channel editor does with tones it will not store as typed. The channel
// editor, the coding of records and the band's bytes read these and nothing else.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/editions.h"
#include "core/encoding.h"
#include "core/finding.h"
#include "core/image.h"

namespace core {

// MHz, both ends included.
struct FrequencyRange {
    double low;
    double high;
};

struct BandRules {
    Band band;
    std::string_view word;  // as the title bar and the report name it
    std::uint8_t code;      // in byte 6's band code bits
    double reference_mhz;   // the synthesizer's reference, over R the channel step
    int receive_side;       // the receive frequency is the injection plus this times the first IF
    FrequencyRange transmit;
    FrequencyRange receive;
};

inline constexpr std::array<BandRules, 3> BANDS{{
    {Band::VHF, "VHF", 1, 12.8, -1, {136, 175}, {136, 174}},
    {Band::UHF, "UHF", 0, 14.5, 1, {400, 512}, {400, 512}},
    {Band::B800, "800", 2, 12.8, 1, {800, 950}, {800, 950}},
}};

const BandRules& band_rules(Band band);
// The band code bits that may be set besides the band's code and still read
// as the band: code 3 reads as VHF, so VHF leaves its second bit free.
std::uint8_t band_code_free(Band band);
const FrequencyRange& frequency_range(Band band, bool transmit);
// The receive frequency less the synthesizer's injection for it.
double receive_offset(const RunSettings& run);

// The reference dividers the program writes, and the steps they give.
struct StandardStep {
    Band band;
    bool splinter;  // the VHF 6.25 kHz option; false for the other bands
    int divider;
    double khz;
};
inline constexpr std::array<StandardStep, 4> STANDARD_STEPS{{
    {Band::VHF, false, 2560, 5},
    {Band::VHF, true, 2048, 6.25},
    {Band::UHF, false, 1160, 12.5},
    {Band::B800, false, 2048, 6.25},
}};

// The divider the band's defaults write; splinter counts for VHF only.
int standard_divider(Band band, bool splinter);
// The band's standard steps in kHz, for a message: "5 or 6.25".
std::string standard_steps_text(Band band);

// What the channel editor takes: a frequency in the band's range, which it
// then moves down onto the grid (SNAP_FREQ). The finding's path is
// "transmit" or "receive"; it names the frequency as written when given
// ("516.000000"), else as the program shows it.
Check check_frequency_range(Band band, bool transmit, double mhz, std::string_view written = {});

// What a file must name exactly: a frequency in range that is a channel of
// the image's grid to the four decimals shown ("155.0063" names 155.00625).
// The grid point, or the finding that says why there is none.
struct ChannelFrequency {
    double mhz = 0;
    Check finding;
};
ChannelFrequency exact_channel(double mhz, bool transmit, const Image& img, const RunSettings& run,
                               std::string_view written = {});

// Why a channel could not be written back, in the channel editor's words.
std::string_view encode_refusal(EncodeResult result);

// Tone codes: a code above the table reads by its low five bits; the high
// bits are then lost when the record is written back.
inline constexpr int TONE_LAST_CODE = static_cast<int>(CTCSS.size()) - 1;
inline constexpr std::uint8_t TONE_CODE_BITS = 0x1F;
inline constexpr std::uint8_t TONE_HIGH_BITS = 0xE0;
int tone_code_read(int code);

// The three tones of a record: its byte, the decoded member and the key in a
// text form of the image. Byte 7 is read and written in the WQZ edition only.
struct ToneByte {
    int record_byte;
    std::string Channel::*tone;
    std::string_view key;
};
inline constexpr std::array<ToneByte, 3> TONE_BYTES{{
    {5, &Channel::TX_TONE, "tx_tone"},
    {6, &Channel::RX_TONE, "rx_tone"},
    {7, &Channel::ENC_TONE, "enc_tone"},
}};
const ToneByte& tone_byte(int record_byte);

inline constexpr std::string_view NO_TONE = CTCSS[0];
// The handheld-to-base direction must stay tone protected: a decode tone of
// none is refused and this put in its place.
inline constexpr std::string_view FIRST_DECODE_TONE = CTCSS[1];

// The channel editor's warning boxes, row by row; "" a blank row.
using Warning = std::array<std::string_view, 6>;
inline constexpr Warning ZERO_DECODE = {
    "Sub-Audible Decode cannot", "be 0.0.  The QBT-610 must", "be tone protected on the",
    "handheld to base direction", "Press any key...", "",
};
// Equal transmit and receive tones are told but kept; each edition has its
// words for it, after a transmit and after a receive tone entry.
struct ToneConflicts {
    Warning transmit;
    Warning receive;
};
inline constexpr std::array<ToneConflicts, 3> TONE_CONFLICTS{{
    {{"Sub-Audible Encode cannot", "be the same as Decode or", "the QBT-610 will not be able",
      "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."},
     {"Sub-Audible Decode cannot", "be the same as Encode or", "the QBT-610 will not be able",
      "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."}},
    {{"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "", "Press any key to continue..."},
     {"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "Press any key to continue...", ""}},
    {{"\"C\" tone cannot be the", "same as \"S\" tone!!!", "", "", "", "Press any key to continue..."},
     {"\"S\" tone cannot be the", "same as \"C\" tone!!!", "", "", "Press any key to continue...", ""}},
}};
const ToneConflicts& tone_conflicts(Edition edition);

// A warning's words on one line, without its key hint.
std::string warning_reason(const Warning& warning);

// The decode tone as the editor stores it: none becomes FIRST_DECODE_TONE.
std::string_view stored_decode_tone(std::string_view rx);
// A decode tone of none; path "rx_tone".
Check check_decode_tone(std::string_view rx);
// Equal tones, in the edition's words after a receive tone; path "tx_tone".
Check check_tone_conflict(std::string_view tx, std::string_view rx, Edition edition);
// What the channel editor says of a channel's tones as they stand: a decode
// tone of none or, failing that, equal tones. The editor stores 67.0 for the
// first; a loaded channel keeps either until its tones are edited.
Check check_tones(std::string_view tx, std::string_view rx, Edition edition);

}  // namespace core
