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
#include "core/program_settings.h"
#include "core/tables.h"

namespace core {

// MHz, both ends included.
struct FrequencyRange {
    double low;
    double high;
};

// How a divider word lies in a record's two bytes.
enum class ByteOrder { HIGH_FIRST, LOW_FIRST };

// A reference divider the program writes for a band, the step it gives, and
// the default record's first four bytes for each first IF (FIRST_IF_MHZ):
// the band's default channel on that grid, the receive word holding the
// first-IF injection.
struct BandStep {
    int divider;
    double khz;
    std::array<std::array<std::uint8_t, 4>, 2> defaults;
};
inline constexpr std::array<BandStep, 2> VHF_STEPS{{
    {2560, 5, {{{125, 122, 160, 162}, {125, 122, 162, 250}}}},
    {2048, 6.25, {{{100, 98, 128, 130}, {100, 98, 130, 98}}}},  // SPLINTER
}};
inline constexpr std::array<BandStep, 1> UHF_STEPS{{{1160, 12.5, {{{241, 143, 225, 129}, {241, 143, 241, 128}}}}}};
inline constexpr std::array<BandStep, 1> B800_STEPS{{{2048, 6.25, {{{25, 226, 253, 194}, {25, 226, 251, 226}}}}}};

struct BandRules {
    Band band;
    std::string_view word;    // as the title bar and the report name it
    std::string_view option;  // the companion's --band word
    std::string_view menu;    // the band menu's item, whose first letter a click gives
    std::uint8_t code;        // in byte 6's band code bits
    // The band's bit in the settings byte, read into found; none for the band
    // that neither bit names.
    std::uint8_t settings_bit;
    int Settings::*found;
    double reference_mhz;     // the synthesizer's reference, over R the channel step
    int receive_side;         // the receive frequency is the injection plus this times the first IF
    // A word holds the counts from first_count, 65536 of them, by their low 16 bits.
    ByteOrder order;
    std::int64_t first_count;
    FrequencyRange transmit;
    FrequencyRange receive;
    // The first the standard step; a second is the VHF 6.25 kHz option (SPLINTER).
    std::span<const BandStep> steps;
};

// In the band menu's order, keyed by Band.
inline constexpr std::array<BandRules, BAND_COUNT> BANDS{{
    {.band = Band::VHF, .word = "VHF", .option = "vhf", .menu = "VHF 150-174", .code = 1, .settings_bit = 0x40,
     .found = &Settings::PC_VHF, .reference_mhz = 12.8, .receive_side = -1, .order = ByteOrder::HIGH_FIRST,
     .first_count = 0, .transmit = {136, 175}, .receive = {136, 174}, .steps = VHF_STEPS},
    {.band = Band::UHF, .word = "UHF", .option = "uhf", .menu = "UHF 400-512", .code = 0, .settings_bit = 0,
     .found = nullptr, .reference_mhz = 14.5, .receive_side = 1, .order = ByteOrder::LOW_FIRST, .first_count = 0,
     .transmit = {400, 512}, .receive = {400, 512}, .steps = UHF_STEPS},
    // The word's bit 15 stands for bits 16 and 17 of the count: set, 98304 to
    // 131071; clear, 131072 to 163839.
    {.band = Band::B800, .word = "800", .option = "800", .menu = "800 850-870", .code = 2, .settings_bit = 0x80,
     .found = &Settings::PC_800, .reference_mhz = 12.8, .receive_side = 1, .order = ByteOrder::HIGH_FIRST,
     .first_count = 98304, .transmit = {800, 950}, .receive = {800, 950}, .steps = B800_STEPS},
}};
static_assert(keyed_in_order(BANDS, &BandRules::band, BAND_COUNT), "BANDS is keyed by Band");

const BandRules& band_rules(Band band);
// The band code bits that may be set besides the band's code and still read
// as the band: code 3 reads as VHF, so VHF leaves its second bit free.
std::uint8_t band_code_free(Band band);
const FrequencyRange& frequency_range(Band band, bool transmit);
// The receive frequency less the synthesizer's injection for it.
double receive_offset(const RunSettings& run);

// The step the band's defaults write; splinter counts where the band has the option.
const BandStep& standard_step(Band band, bool splinter);
// The band's standard step with this divider, if any.
const BandStep* step_of_divider(Band band, int divider);
// A step in kHz as a word: "6.25".
std::string step_word(const BandStep& step);
// The band's standard steps in kHz, for a message: "5 or 6.25".
std::string standard_steps_text(Band band);

// The band that bits name by a band's bit (its code, its settings bit): the
// first in BANDS whose bit is set, VHF before 800, else the band without one.
constexpr Band band_found(std::uint8_t bits, std::uint8_t BandRules::*bit) {
    for (const BandRules& b : BANDS)
        if ((bits & b.*bit) != 0) return b.band;
    for (const BandRules& b : BANDS)
        if (b.*bit == 0) return b.band;
    return Band::UHF;
}
// Bits naming VHF that hold 800 MHz's too: the band reads as VHF, and EHM stays.
constexpr bool EHM_too(std::uint8_t bits, std::uint8_t BandRules::*bit) {
    return band_found(bits, bit) != Band::B800 && (bits & BANDS[static_cast<std::size_t>(Band::B800)].*bit) != 0;
}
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
    Edition edition;
    Warning transmit;
    Warning receive;
};
inline constexpr std::array<ToneConflicts, EDITION_COUNT> TONE_CONFLICTS{{
    {Edition::STANDARD,
     {"Sub-Audible Encode cannot", "be the same as Decode or", "the QBT-610 will not be able",
      "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."},
     {"Sub-Audible Decode cannot", "be the same as Encode or", "the QBT-610 will not be able",
      "to tell the difference between", "the handhelds and other QBT-610s.", "Press any key to continue..."}},
    {Edition::KALVORIN,
     {"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "", "Press any key to continue..."},
     {"Emergency tone cannot", "be the same as Repeat", "tone!!", "", "Press any key to continue...", ""}},
    {Edition::WQZ,
     {"\"C\" tone cannot be the", "same as \"S\" tone!!!", "", "", "", "Press any key to continue..."},
     {"\"S\" tone cannot be the", "same as \"C\" tone!!!", "", "", "Press any key to continue...", ""}},
}};
static_assert(keyed_in_order(TONE_CONFLICTS, &ToneConflicts::edition, EDITION_COUNT), "TONE_CONFLICTS is keyed by Edition");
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
