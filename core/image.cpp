/*
 * Builds default images and translates the band bits and common settings between image bytes and
 * structs. DEFAULT_IMAGE lets BAND_DEFAULTS fill the divider, band code and records, adds the
 * common bytes around them and sums last. The other functions that change an image leave byte 8
 * alone, so their caller has to store a new CHECKSUM afterwards. Reading and writing share the
 * same bit tables, which keeps the two directions in step.
 */
#include "core/image.h"

#include <algorithm>
#include <cstdio>

#include "core/rules_channel.h"
#include "core/rules_common.h"

namespace core {

namespace {

// Bytes 1 to 4 of every default record: the band's default channel on its own
// grid, the receive word holding the first-IF injection.
struct DefaultRecord {
    Band band;
    bool splinter;  // VHF 6.25 kHz step; false for the other bands
    int first_if;
    std::array<std::uint8_t, 4> words;
};
// For VHF at 45 the words are 32122 and 41122, 9000 steps apart; at 48 the second is 41722, 9600
// apart, and both gaps fit a 5 kHz step. The words hold only with the divider they were made for.
// BAND_DEFAULTS uses its search result untested, so each combination it can ask for needs a row.
constexpr std::array<DefaultRecord, 8> DEFAULT_RECORDS = {{
    {Band::VHF, false, 45, {125, 122, 160, 162}},
    {Band::VHF, false, 48, {125, 122, 162, 250}},
    {Band::VHF, true, 45, {100, 98, 128, 130}},
    {Band::VHF, true, 48, {100, 98, 130, 98}},
    {Band::B800, false, 45, {25, 226, 253, 194}},
    {Band::B800, false, 48, {25, 226, 251, 226}},
    {Band::UHF, false, 45, {241, 143, 225, 129}},
    {Band::UHF, false, 48, {241, 143, 241, 128}},
}};

constexpr std::string_view DEFAULT_NAME = "QUORVEX ";  // 81 85 79 82 86 69 88 32

}  // namespace

Band band_of(const RunSettings& run) {
    if (run.VHF) return Band::VHF;
    return run.EHM ? Band::B800 : Band::UHF;
}

// Both flags are written, so nothing of the former band stays; UHF is both false.
void set_band(RunSettings& run, Band band) {
    run.VHF = band == Band::VHF;
    run.EHM = band == Band::B800;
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
    if (run.FIRST_IF == 48) img(FIRST_IF_48.byte) |= FIRST_IF_48.mask;
    img(B_RATE) = 75;
    // This byte lies inside record 1, but BAND_DEFAULTS stops at byte 6 of a record and so leaves
    // it alone. 47 units are 120.32 seconds.
    img(B_TOT) = 47;
    write_name(img, DEFAULT_NAME, NamePad::BLANK);
    // Summed last, because a later change to a counted byte would make the sum stale.
    img(B_CHECKSUM) = CHECKSUM(img);
    return img;
}

void BAND_DEFAULTS(Image& img, Band band, const RunSettings& run) {
    const bool splinter = band == Band::VHF && run.SPLINTER;
    // Anything but 48 counts as 45, so that the search below finds its row.
    const int first_if = run.FIRST_IF == 48 ? 48 : 45;
    const int r = standard_divider(band, splinter);
    img(B_R_HIGH) = static_cast<std::uint8_t>(r / 256);
    img(B_R_LOW) = static_cast<std::uint8_t>(r % 256);
    // Only the band code's bits are replaced; the common flags in the same byte survive a change
    // of band.
    img(BAND_CODE.byte) = static_cast<std::uint8_t>((img(BAND_CODE.byte) & ~BAND_CODE.mask) | band_rules(band).code);

    const auto rec = std::find_if(DEFAULT_RECORDS.begin(), DEFAULT_RECORDS.end(), [&](const DefaultRecord& d) {
        return d.band == band && d.splinter == splinter && d.first_if == first_if;
    });
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        for (int b = 1; b <= 4; ++b) img(record_byte(k, b)) = rec->words[static_cast<std::size_t>(b - 1)];
        img(record_byte(k, 5)) = 0;  // no tone
        img(record_byte(k, 6)) = 1;  // 67.0 Hz
    }
}

void BAND_FROM_IMAGE(const Image& img, RunSettings& run) {
    const std::uint8_t code = img(BAND_CODE.byte) & BAND_CODE.mask;
    // Code 3 holds both bits and so reads as VHF, which is asked first.
    run.VHF = (code & band_rules(Band::VHF).code) != 0;
    run.EHM = (code & band_rules(Band::B800).code) != 0;
    run.FIRST_IF = (img(FIRST_IF_48.byte) & FIRST_IF_48.mask) != 0 ? 48 : 45;
}

Common DECODE_COMMON(const Image& img) {
    Common c;
    for (const CommonSetting& s : COMMON_SETTINGS)
        if (s.kind == Kind::FLAG) c.*s.flag = (img(s.bits.byte) & s.bits.mask) != 0;
    // Tone 3 wins when both bits are set, and neither bit means tone 1.
    if (img(SYSTEM_TONE_3.byte) & SYSTEM_TONE_3.mask) {
        c.TONE = 3;
    } else {
        c.TONE = (img(SYSTEM_TONE_2.byte) & SYSTEM_TONE_2.mask) ? 2 : 1;
    }
    c.RATE = img(B_RATE);
    c.TOT = time_out_seconds(img(B_TOT));
    // Eight nonzero bytes end the name by count. Trailing blanks are kept, so a blank-padded name
    // comes back with its padding.
    for (int i = 0; i < NAME_SIZE && img(B_NAME + i) != 0; ++i) c.FILE.push_back(static_cast<char>(img(B_NAME + i)));
    return c;
}

void ENCODE_COMMON(Image& img, const Common& c) {
    write_name(img, c.FILE, NamePad::ZERO);
    // Byte 1 is rebuilt whole.
    img(B_FLAGS_A) = 0;
    // Clearing has to come before the flags are set, because they are only ORed in: one that is
    // now false would otherwise stay on. The mask spares the band code.
    img(B_FLAGS_B) &= FLAGS_B_KEPT;
    if (c.TONE == 2) img(SYSTEM_TONE_2.byte) |= SYSTEM_TONE_2.mask;
    if (c.TONE == 3) img(SYSTEM_TONE_3.byte) |= SYSTEM_TONE_3.mask;
    for (const CommonSetting& s : COMMON_SETTINGS)
        if (s.kind == Kind::FLAG && c.*s.flag) img(s.bits.byte) |= s.bits.mask;
    // A RATE of 300 is held at the limit; a bare cast would store 44.
    img(B_RATE) = static_cast<std::uint8_t>(std::clamp(c.RATE, 0, INTERVAL_MAX));
    img(B_TOT) = time_out_byte(c.TOT);
}

std::string rate_text(int rate) {
    char buf[16];
    // The remainder is zero-filled: 5 gives "0.05", not "0.5".
    std::snprintf(buf, sizeof buf, "%d.%02d", rate / 100, rate % 100);
    return buf;
}

}  // namespace core
