/*
 * Answers questions about bands, channel steps, frequencies and tones from the header's tables,
 * and words the findings for what does not fit. Lookups by Band and by Edition index their tables
 * directly, which relies on those being kept in enum order. exact_channel first passes a frequency
 * through check_frequency_range, then matches it to the image's grid; check_tones joins the two
 * tone checks. An empty Check means that nothing was found wrong.
 */
#include "core/rules_channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/rules_common.h"

namespace core {

namespace {

// Half the last shown decimal: the most a shown frequency is off its channel.
constexpr double SHOWN_ROUNDING = 0.00005 + 1e-9;

struct Refusal {
    EncodeResult result;
    std::string_view text;
};
// A result with no row here gets an empty text from encode_refusal, so a new refusal needs its
// row.
constexpr std::array<Refusal, 4> REFUSALS{{
    {EncodeResult::NO_STEP, "This data has no channel step: change the band to edit channels"},
    {EncodeResult::TX_UNFIT, "Transmit frequency does not fit this data's channel step: not stored"},
    {EncodeResult::RX_UNFIT, "Receive frequency does not fit this data's channel step: not stored"},
    {EncodeResult::UNKNOWN_TONE, "Tone not in the tone table: not stored"},
}};

// %g keeps six significant digits and drops trailing zeros: 6.25 comes out whole, 136.0 as 136.
std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The frequency as written, or else as the program shows it.
std::string shown(double mhz, std::string_view written = {}) {
    if (!written.empty()) return std::string(written);
    const std::string text = freq_text(mhz);
    return text.substr(text.find_first_not_of(' '));
}

std::string direction_key(bool transmit) { return transmit ? "transmit" : "receive"; }

}  // namespace

const BandRules& band_rules(Band band) { return BANDS[static_cast<std::size_t>(band)]; }

std::uint8_t band_code_free(Band band) {
    const std::uint8_t code = band_rules(band).code;
    std::uint8_t free = 0;
    // Each mask bit outside the band's own code is tried in a new image and read back through
    // BAND_FROM_IMAGE, so the answer follows the real reading rule. For VHF, code 1 with bit 2
    // makes 3, which still reads as VHF, so 2 is free; for 800, code 2 with bit 1 makes the same
    // 3, so bit 1 is not.
    for (unsigned bit = 1; bit <= 0x80; bit <<= 1) {
        if ((BAND_CODE.mask & bit & ~code) == 0) continue;
        Image img;
        img(BAND_CODE.byte) = static_cast<std::uint8_t>(code | bit);
        RunSettings run;
        BAND_FROM_IMAGE(img, run);
        if (band_of(run) == band) free |= static_cast<std::uint8_t>(bit);
    }
    return free;
}

const FrequencyRange& frequency_range(Band band, bool transmit) {
    const BandRules& r = band_rules(band);
    return transmit ? r.transmit : r.receive;
}

double receive_offset(const RunSettings& run) { return band_rules(band_of(run)).receive_side * run.FIRST_IF; }

const BandStep& standard_step(Band band, bool splinter) {
    const std::span<const BandStep> steps = band_rules(band).steps;
    // A band with one step ignores splinter, since steps[1] would be past its end.
    return splinter && steps.size() > 1 ? steps[1] : steps[0];
}

const BandStep* step_of_divider(Band band, int divider) {
    for (const BandStep& s : band_rules(band).steps)
        if (s.divider == divider) return &s;
    return nullptr;
}

std::string step_word(const BandStep& step) { return number_text(step.khz); }

std::string standard_steps_text(Band band) {
    std::string text;
    for (const BandStep& s : band_rules(band).steps) text += (text.empty() ? "" : " or ") + step_word(s);
    return text;
}

Check check_frequency_range(Band band, bool transmit, double mhz, std::string_view written) {
    const FrequencyRange& range = frequency_range(band, transmit);
    if (mhz >= range.low && mhz <= range.high) return std::nullopt;
    return Finding{direction_key(transmit), shown(mhz, written) + " is outside the " + std::string(band_rules(band).word) +
                                                " " + direction_key(transmit) + " range " + number_text(range.low) +
                                                "-" + number_text(range.high)};
}

ChannelFrequency exact_channel(double mhz, bool transmit, const Image& img, const RunSettings& run,
                               std::string_view written) {
    // The range comes first: it needs no step, so it is reported even for an image without one.
    if (Check outside = check_frequency_range(band_of(run), transmit, mhz, written)) return {0, std::move(outside)};
    const auto step = channel_step(img, run);
    if (!step) return {0, Finding{direction_key(transmit), "the image has no channel step (bytes 3 and 4 are 0)"}};
    // The receive grid is the injection's, shifted by the first IF.
    const double offset = transmit ? 0.0 : receive_offset(run);
    const double below = SNAP_FREQ(mhz - offset, *step) + offset;
    // SNAP_FREQ moves down, so a value whose shown decimals were cut short lands one step low. On
    // a 6.25 kHz transmit grid 155.0187 snaps to 155.0125, 0.0062 off, while the next point,
    // 155.01875, is only 0.00005 off and is the channel meant.
    for (const double point : {below, below + *step}) {
        if (std::fabs(mhz - point) <= SHOWN_ROUNDING) return {point, std::nullopt};
    }
    return {0, Finding{direction_key(transmit), shown(mhz, written) + " is not a channel of the " +
                                                    number_text(*step * 1000) + " kHz grid (" + shown(below) +
                                                    " and " + shown(below + *step) + " are)"}};
}

std::string_view encode_refusal(EncodeResult result) {
    const auto it = std::find_if(REFUSALS.begin(), REFUSALS.end(), [&](const Refusal& r) { return r.result == result; });
    return it == REFUSALS.end() ? std::string_view() : it->text;
}

const ToneByte& tone_byte(int record_byte) {
    // record_byte must be 5, 6 or 7, as the search result is used without a test.
    return *std::find_if(TONE_BYTES.begin(), TONE_BYTES.end(), [&](const ToneByte& t) { return t.record_byte == record_byte; });
}

int tone_code_read(int code) { return code >= 0 && code <= TONE_LAST_CODE ? code : code & TONE_CODE_BITS; }

const ToneConflicts& tone_conflicts(Edition edition) { return TONE_CONFLICTS[static_cast<std::size_t>(edition)]; }

std::string warning_reason(const Warning& warning) {
    std::string reason;
    for (const std::string_view line : warning) {
        if (line.empty()) continue;
        // The key hint stands in the fifth or sixth row, depending on the warning, so it is known
        // by its opening words.
        if (line.starts_with("Press any key")) break;
        if (!reason.empty()) reason += ' ';
        reason += line;
    }
    return reason;
}

std::string_view stored_decode_tone(std::string_view rx) { return rx == NO_TONE ? FIRST_DECODE_TONE : rx; }

Check check_decode_tone(std::string_view rx) {
    if (rx != NO_TONE) return std::nullopt;
    return Finding{std::string(tone_byte(6).key), warning_reason(ZERO_DECODE)};
}

Check check_tone_conflict(std::string_view tx, std::string_view rx, Edition edition) {
    if (tx != rx) return std::nullopt;
    return Finding{std::string(tone_byte(5).key), warning_reason(tone_conflicts(edition).receive)};
}

Check check_tones(std::string_view tx, std::string_view rx, Edition edition) {
    // This goes first, so two tones of none are reported as a missing decode tone and not as equal
    // tones.
    if (Check zero = check_decode_tone(rx)) return zero;
    return check_tone_conflict(tx, rx, edition);
}

}  // namespace core
