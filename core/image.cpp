/*
 * Builds default images and moves settings between an image and RunSettings or Common.
 * DECODE_COMMON and ENCODE_COMMON both follow the COMMON_SETTINGS table, so a flag is read and
 * written at the same bits. Only DEFAULT_IMAGE stores the checksum; after the other writers the
 * caller must set byte 8 itself, as its last change.
 */
#include "core/image.h"

#include <algorithm>
#include <cstdio>

#include "core/rules_channel.h"
#include "core/rules_common.h"

namespace core {

namespace {

constexpr std::string_view DEFAULT_NAME = "QUORVEX ";  // 81 85 79 82 86 69 88 32

}  // namespace

void set_band(RunSettings& run, Band band) {
    run.band = band;
    // Left set, it would make holds() still report 800 MHz as in use.
    run.EHM_too = false;
}

std::string_view band_word(Band band) { return band_rules(band).word; }

void write_name(Image& img, std::string_view name, NamePad pad) {
    for (int i = 0; i < NAME_SIZE; ++i) {
        const auto at = static_cast<std::size_t>(i);
        img(B_NAME + i) = at < name.size() ? static_cast<std::uint8_t>(name[at]) : static_cast<std::uint8_t>(pad);
    }
}

int reference_divider(const Image& img) { return 256 * img(B_R_HIGH) + img(B_R_LOW); }

std::uint8_t CHECKSUM(const Image& img) {
    unsigned sum = 0;
    for (int n = 1; n <= IMAGE_SIZE; ++n) {
        // Byte 8 is left out so that the sum does not depend on the checksum already stored.
        if (n != B_FIRMWARE && n != B_CHECKSUM) sum += img(n);
    }
    return static_cast<std::uint8_t>(sum % 256);
}

Image DEFAULT_IMAGE(const RunSettings& run) {
    Image img;
    img(B_FLAGS_A) = 73;
    img(B_CHANNELS) = 1;
    BAND_DEFAULTS(img, band_of(run), run);
    img(SYSTEM_TONE_3.byte) |= SYSTEM_TONE_3.mask;
    // BAND_DEFAULTS picks its words by the first IF but does not set this bit; without it
    // BAND_FROM_IMAGE would read back the other one.
    if (run.FIRST_IF == FIRST_IF_MHZ[1]) img(FIRST_IF_48.byte) |= FIRST_IF_48.mask;
    img(B_RATE) = 75;
    // Byte 16 lies in record 1, but BAND_DEFAULTS stops at byte 6 of each record and leaves it
    // alone. 47 counts of 2.56 s are about 120 s.
    img(B_TOT) = 47;
    write_name(img, DEFAULT_NAME, NamePad::BLANK);
    // Must come last, as it sums the bytes set above.
    img(B_CHECKSUM) = CHECKSUM(img);
    return img;
}

void BAND_DEFAULTS(Image& img, Band band, const RunSettings& run) {
    const BandStep& step = standard_step(band, run.SPLINTER);
    img(B_R_HIGH) = static_cast<std::uint8_t>(step.divider / 256);
    img(B_R_LOW) = static_cast<std::uint8_t>(step.divider % 256);
    // Only the band code's bits change; the flags sharing the byte survive.
    img(BAND_CODE.byte) = static_cast<std::uint8_t>((img(BAND_CODE.byte) & ~BAND_CODE.mask) | band_rules(band).code);

    // A first IF other than the two writes the first one's records.
    const auto& words = step.defaults[run.FIRST_IF == FIRST_IF_MHZ[1] ? 1 : 0];
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        for (int b = 1; b <= 4; ++b) img(record_byte(k, b)) = words[static_cast<std::size_t>(b - 1)];
        img(record_byte(k, 5)) = 0;  // no tone
        img(record_byte(k, 6)) = 1;  // 67.0 Hz
    }
}

void BAND_FROM_IMAGE(const Image& img, RunSettings& run) {
    const std::uint8_t code = img(BAND_CODE.byte) & BAND_CODE.mask;
    run.band = band_found(code, &BandRules::code);
    run.EHM_too = EHM_too(code, &BandRules::code);
    run.FIRST_IF = FIRST_IF_MHZ[(img(FIRST_IF_48.byte) & FIRST_IF_48.mask) != 0 ? 1 : 0];
}

Common DECODE_COMMON(const Image& img) {
    Common c;
    for (const CommonSetting& s : COMMON_SETTINGS)
        if (const auto* flag = std::get_if<Flag>(&s.value)) c.*flag->member = (img(s.bits.byte) & s.bits.mask) != 0;
    // Tone 3 is asked first, so an image with both bits set reads as 3.
    if (img(SYSTEM_TONE_3.byte) & SYSTEM_TONE_3.mask) {
        c.TONE = 3;
    } else {
        c.TONE = (img(SYSTEM_TONE_2.byte) & SYSTEM_TONE_2.mask) ? 2 : 1;
    }
    c.RATE = img(B_RATE);
    c.TOT = time_out_seconds(img(B_TOT));
    for (int i = 0; i < NAME_SIZE && img(B_NAME + i) != 0; ++i) c.FILE.push_back(static_cast<char>(img(B_NAME + i)));
    return c;
}

void ENCODE_COMMON(Image& img, const Common& c) {
    write_name(img, c.FILE, NamePad::ZERO);
    // Byte 1 is rebuilt whole; of byte 6 only the settings' own bits.
    img(B_FLAGS_A) = 0;
    for (const CommonSetting& s : COMMON_SETTINGS) {
        if (!std::holds_alternative<Flag>(s.value) && !std::holds_alternative<Choice>(s.value)) continue;
        // Old bits are cleared first because the lines below only set bits: going from tone 3 to 2
        // would otherwise still read as 3. A byte number of 0 means no bits, and img(0) would
        // throw.
        for (const Bits& b : {s.bits, s.more})
            if (b.byte != 0) img(b.byte) &= static_cast<std::uint8_t>(~b.mask);
    }
    if (c.TONE == 2) img(SYSTEM_TONE_2.byte) |= SYSTEM_TONE_2.mask;
    if (c.TONE == 3) img(SYSTEM_TONE_3.byte) |= SYSTEM_TONE_3.mask;
    for (const CommonSetting& s : COMMON_SETTINGS)
        if (const auto* flag = std::get_if<Flag>(&s.value); flag && c.*flag->member) img(s.bits.byte) |= s.bits.mask;
    // Without the clamp a RATE of 300 would be stored as 44.
    img(B_RATE) = static_cast<std::uint8_t>(std::clamp(c.RATE, 0, INTERVAL_MAX));
    img(B_TOT) = time_out_byte(c.TOT);
}

std::string rate_text(int rate) {
    char buf[16];
    // Two digits with a leading zero, so 5 shows as "0.05", not "0.5".
    std::snprintf(buf, sizeof buf, "%d.%02d", rate / 100, rate % 100);
    return buf;
}

}  // namespace core
