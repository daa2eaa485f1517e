#include "core/image.h"

#include <algorithm>
#include <cstdio>

namespace core {

namespace {

constexpr std::uint8_t bit(int n) { return static_cast<std::uint8_t>(1u << n); }

// Byte 6 bits 0-1.
constexpr std::uint8_t BAND_CODE_MASK = 3;

struct BandCode {
    Band band;
    std::uint8_t code;
};
constexpr std::array<BandCode, 3> BAND_CODES = {{{Band::VHF, 1}, {Band::B800, 2}, {Band::UHF, 0}}};

// Bytes 1 to 4 of every default record: the band's default channel on its own
// grid, the receive word holding the first-IF injection.
struct DefaultRecord {
    Band band;
    bool splinter;  // VHF 6.25 kHz step; false for the other bands
    int first_if;
    std::array<std::uint8_t, 4> words;
};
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

// Byte 1 bit of each logical of flags A, and byte 6 bit of flags B.
struct FlagBit {
    bool Common::*flag;
    int byte;
    int bit;
};
constexpr std::array<FlagBit, 9> FLAG_BITS = {{
    {&Common::MCOR, B_FLAGS_A, 0},
    {&Common::TRUNK, B_FLAGS_A, 1},
    {&Common::ONAIR, B_FLAGS_A, 2},
    {&Common::DEMP, B_FLAGS_A, 3},
    {&Common::PREMP, B_FLAGS_A, 4},
    {&Common::PRISAMP, B_FLAGS_A, 6},
    {&Common::LOCMIC, B_FLAGS_A, 7},
    {&Common::DUAL_TONE, B_FLAGS_B, 6},
    {&Common::COURTESY, B_FLAGS_B, 7},
}};
constexpr int TONE_BIT_A = 5;  // byte 1: system tone 2
constexpr int TONE_BIT_B = 5;  // byte 6: system tone 3, whatever byte 1 says
constexpr int IF48_BIT = 4;    // byte 6
// Byte 6 bits the common settings leave alone: band code, the unused pair, first IF.
constexpr std::uint8_t FLAGS_B_KEPT = 0x1F;

std::uint8_t saturate(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

Band band_of(const RunSettings& run) {
    if (run.VHF) return Band::VHF;
    return run.EHM ? Band::B800 : Band::UHF;
}

void set_band(RunSettings& run, Band band) {
    run.VHF = band == Band::VHF;
    run.EHM = band == Band::B800;
}

std::string_view band_word(Band band) {
    switch (band) {
        case Band::VHF: return "VHF";
        case Band::B800: return "800";
        case Band::UHF: break;
    }
    return "UHF";
}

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
    img(B_FLAGS_B) |= bit(TONE_BIT_B);
    if (run.FIRST_IF == 48) img(B_FLAGS_B) |= bit(IF48_BIT);
    img(B_RATE) = 75;
    img(B_TOT) = 47;
    write_name(img, DEFAULT_NAME, NamePad::BLANK);
    img(B_CHECKSUM) = CHECKSUM(img);
    return img;
}

void BAND_DEFAULTS(Image& img, Band band, const RunSettings& run) {
    const bool splinter = band == Band::VHF && run.SPLINTER;
    const int first_if = run.FIRST_IF == 48 ? 48 : 45;
    const int r = band == Band::UHF ? 1160 : (band == Band::VHF && !splinter ? 2560 : 2048);
    img(B_R_HIGH) = static_cast<std::uint8_t>(r / 256);
    img(B_R_LOW) = static_cast<std::uint8_t>(r % 256);

    const auto code = std::find_if(BAND_CODES.begin(), BAND_CODES.end(),
                                   [&](const BandCode& c) { return c.band == band; });
    img(B_FLAGS_B) = static_cast<std::uint8_t>((img(B_FLAGS_B) & ~BAND_CODE_MASK) | code->code);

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
    const std::uint8_t b6 = img(B_FLAGS_B);
    run.VHF = (b6 & bit(0)) != 0;  // code 3 sets both and so reads as VHF
    run.EHM = (b6 & bit(1)) != 0;
    run.FIRST_IF = (b6 & bit(IF48_BIT)) != 0 ? 48 : 45;
}

Common DECODE_COMMON(const Image& img) {
    Common c;
    for (const FlagBit& f : FLAG_BITS) c.*f.flag = (img(f.byte) & bit(f.bit)) != 0;
    if (img(B_FLAGS_B) & bit(TONE_BIT_B)) {
        c.TONE = 3;
    } else {
        c.TONE = (img(B_FLAGS_A) & bit(TONE_BIT_A)) ? 2 : 1;
    }
    c.RATE = img(B_RATE);
    c.TOT = img(B_TOT) * 256 / 100;
    for (int i = 0; i < NAME_SIZE && img(B_NAME + i) != 0; ++i) c.FILE.push_back(static_cast<char>(img(B_NAME + i)));
    return c;
}

void ENCODE_COMMON(Image& img, const Common& c) {
    write_name(img, c.FILE, NamePad::ZERO);
    // Byte 1 is rebuilt whole.
    std::uint8_t a = c.TONE == 2 ? bit(TONE_BIT_A) : 0;
    std::uint8_t b = img(B_FLAGS_B) & FLAGS_B_KEPT;
    if (c.TONE == 3) b |= bit(TONE_BIT_B);
    for (const FlagBit& f : FLAG_BITS) {
        if (!(c.*f.flag)) continue;
        (f.byte == B_FLAGS_A ? a : b) |= bit(f.bit);
    }
    img(B_FLAGS_A) = a;
    img(B_FLAGS_B) = b;
    img(B_RATE) = saturate(c.RATE);
    // Nearest 2.56 s unit, halves up; the clamp keeps the product in range.
    img(B_TOT) = saturate((std::clamp(c.TOT, 0, 1000) * 100 + 128) / 256);
}

std::string rate_text(int rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", rate / 100, rate % 100);
    return buf;
}

}  // namespace core
