/*
 * Converts channel records to frequencies and tone texts and back. Decoding turns each 16-bit word
 * into a step count and multiplies it by the step; encoding divides, checks and stores in the
 * reverse order. Both directions take byte order and first count from band_rules and the receive
 * shift from receive_offset, so a record must be read with the run settings it was written with.
 */
#include "core/encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/rules_channel.h"

namespace core {

namespace {

constexpr std::int64_t WORD_COUNTS = 65536;

// The word at record bytes first, first + 1, in the band's byte order.
int word_at(const Image& img, Band band, int k, int first) {
    const int a = img(record_byte(k, first));
    const int b = img(record_byte(k, first + 1));
    return band_rules(band).order == ByteOrder::LOW_FIRST ? 256 * b + a : 256 * a + b;
}

// The count N whose low 16 bits the word holds, within the band's counts.
std::int64_t steps_of(int w, Band band) {
    const std::int64_t first = band_rules(band).first_count;
    // The remainder of a negative number is negative in C++, hence the second addition and
    // remainder. With a first count of 98304, word 40000 gives -58304, then 7232, so N is 105536,
    // whose low 16 bits are 40000 again.
    return first + ((w - first) % WORD_COUNTS + WORD_COUNTS) % WORD_COUNTS;
}

// floor(t + 0.001) as a word for the band, or empty when it would not read back.
std::optional<int> word_of(double t, Band band) {
    // The 0.001 lifts a quotient such as 29199.9999, left by rounding in the division, to the
    // 29200 it stands for.
    const double n = std::floor(t + 0.001);
    const auto first = static_cast<double>(band_rules(band).first_count);
    // Tested before the cast, since converting a double that the integer type cannot hold is
    // undefined.
    if (!(n >= first && n <= first + static_cast<double>(WORD_COUNTS - 1))) return std::nullopt;  // NaN fails here too
    return static_cast<int>(static_cast<std::int64_t>(n) % WORD_COUNTS);
}

void put_word(Image& img, Band band, int k, int first, int w) {
    const auto high = static_cast<std::uint8_t>(w / 256);
    const auto low = static_cast<std::uint8_t>(w % 256);
    const bool low_first = band_rules(band).order == ByteOrder::LOW_FIRST;
    img(record_byte(k, first)) = low_first ? low : high;
    img(record_byte(k, first + 1)) = low_first ? high : low;
}

std::string_view trim_blanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    // Without this, an all-blank text would make substr throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<double> channel_step(const Image& img, const RunSettings& run) {
    const int r = reference_divider(img);
    // A zero divider would give an infinite step.
    if (r == 0) return std::nullopt;
    return band_rules(band_of(run)).reference_mhz / r;
}

std::optional<Channel> DECODE_CHANNEL(const Image& img, const RunSettings& run, int k) {
    const auto step = channel_step(img, run);
    if (!step) return std::nullopt;
    const Band band = band_of(run);
    // The receive word is the first-IF injection: above the receive frequency on VHF.
    const double offset = receive_offset(run);
    Channel ch;
    ch.STEP = *step;
    ch.TX_FREQ = static_cast<double>(steps_of(word_at(img, band, k, 1), band)) * ch.STEP;
    ch.RX_FREQ = static_cast<double>(steps_of(word_at(img, band, k, 3), band)) * ch.STEP + offset;
    ch.TX_TONE = TONE_TEXT(img(record_byte(k, 5)));
    ch.RX_TONE = TONE_TEXT(img(record_byte(k, 6)));
    ch.ENC_TONE = TONE_TEXT(img(record_byte(k, 7)));
    return ch;
}

EncodeResult ENCODE_CHANNEL(Image& img, const RunSettings& run, int k, const Channel& ch, bool write_enc) {
    // The step is the one carried in ch, not worked out again from img. An infinite one would turn
    // any finite frequency into count 0, which a band starting at 0 would accept.
    if (!(ch.STEP > 0) || !std::isfinite(ch.STEP)) return EncodeResult::NO_STEP;
    const Band band = band_of(run);
    const double injection = ch.RX_FREQ - receive_offset(run);
    const auto tx = word_of(ch.TX_FREQ / ch.STEP, band);
    if (!tx) return EncodeResult::TX_UNFIT;
    const auto rx = word_of(injection / ch.STEP, band);
    if (!rx) return EncodeResult::RX_UNFIT;
    const auto tx_tone = TONE_CODE(ch.TX_TONE);
    const auto rx_tone = TONE_CODE(ch.RX_TONE);
    // Without write_enc the 0 only passes the next test and is never stored, so ENC_TONE may hold
    // any text.
    const auto enc_tone = write_enc ? TONE_CODE(ch.ENC_TONE) : std::optional<int>(0);
    if (!tx_tone || !rx_tone || !enc_tone) return EncodeResult::UNKNOWN_TONE;

    // Writing starts only here, after the last check, so a failure leaves the record whole.
    put_word(img, band, k, 1, *tx);
    put_word(img, band, k, 3, *rx);
    img(record_byte(k, 5)) = static_cast<std::uint8_t>(*tx_tone);
    img(record_byte(k, 6)) = static_cast<std::uint8_t>(*rx_tone);
    if (write_enc) img(record_byte(k, 7)) = static_cast<std::uint8_t>(*enc_tone);
    return EncodeResult::OK;
}

// With a step of 0.005, 146.0149 is 29202.98 steps and comes down to 146.01.
double SNAP_FREQ(double f, double STEP) {
    if (!(STEP > 0) || !std::isfinite(STEP)) return f;
    // The 0.0001 absorbs the division's rounding, so a typed grid value stays put.
    return std::floor(f / STEP + 0.0001) * STEP;
}

std::string_view TONE_TEXT(int code) {
    // Code 45 reads as 13, "100.0", so encoding the decoded channel stores 13.
    return CTCSS[static_cast<std::size_t>(tone_code_read(code))];
}

std::optional<int> TONE_CODE(std::string_view text) {
    // The leading blank counts: " 67.0" is code 1, "67.0" is not found.
    const auto it = std::find(CTCSS.begin(), CTCSS.end(), text);
    if (it == CTCSS.end()) return std::nullopt;
    return static_cast<int>(it - CTCSS.begin());
}

std::optional<int> MATCH_TONE(std::string_view typed) {
    const std::string_view t = trim_blanks(typed);
    for (std::size_t i = 0; i < CTCSS.size(); ++i) {
        // The typed text may go on after the entry but not stop short of it: "67.0 Hz" gives 2,
        // "67" gives nothing. The result is the tone code plus one.
        if (t.starts_with(trim_blanks(CTCSS[i]))) return static_cast<int>(i + 1);
    }
    return std::nullopt;
}

std::string freq_text(double mhz) {
    char buf[32];
    const int n = std::isfinite(mhz) ? std::snprintf(buf, sizeof buf, "%8.4f", mhz) : -1;
    // snprintf returns the full length even when it had to cut the text, so this catches huge
    // values as well as 1000, whose "1000.0000" has 9 characters.
    if (n < 0 || n > 8) return std::string(8, '*');
    return buf;
}

}  // namespace core
