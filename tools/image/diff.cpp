#include "tools/image/diff.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <initializer_list>

#include "core/encoding.h"
#include "tools/image/channel_text.h"
#include "tools/image/commands.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

using core::Common;

using Bytes = std::bitset<core::IMAGE_SIZE + 1>;  // by byte number

// One setting as shown, with the bytes whose differences it accounts for.
struct Shown {
    std::string label;
    std::string value;
    Bytes bytes;
};

Bytes bytes_of(std::initializer_list<int> numbers) {
    Bytes b;
    for (const int n : numbers) b.set(static_cast<std::size_t>(n));
    return b;
}

// Record bytes first and first + 1, the divider word there, of every channel.
Bytes words_at(int first) {
    Bytes b;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        b |= bytes_of({core::record_byte(k, first), core::record_byte(k, first + 1)});
    }
    return b;
}

// The common settings that are one bit, in the editor's words.
struct FlagWords {
    std::string_view label;
    bool Common::*flag;
    int byte;
    std::string_view on;
    std::string_view off;
};
constexpr std::array<FlagWords, 9> FLAG_WORDS = {{
    {"COR polarity (mobile)", &Common::MCOR, core::B_FLAGS_A, "High", "Low"},
    {"mobile radio", &Common::TRUNK, core::B_FLAGS_A, "Trunking", "Conventional"},
    {"on-air polarity", &Common::ONAIR, core::B_FLAGS_A, "High", "Low"},
    {"Tx audio (QBT-610->mobile)", &Common::DEMP, core::B_FLAGS_A, "De-emp", "Flat"},
    {"Rx audio (mobile->QBT-610)", &Common::PREMP, core::B_FLAGS_A, "Pre-emp", "Flat"},
    {"local mic repeat", &Common::LOCMIC, core::B_FLAGS_A, "Yes", "No"},
    {"courtesy blip", &Common::COURTESY, core::B_FLAGS_B, "Yes", "No"},
    {"priority sampling", &Common::PRISAMP, core::B_FLAGS_A, "Yes", "No"},
    {"dual tone decode", &Common::DUAL_TONE, core::B_FLAGS_B, "Enable", "Disable"},
}};

// Everything the program shows of one image, in a fixed order, so two
// descriptions pair up item by item.
std::vector<Shown> describe(const core::Image& img, Edition edition) {
    using namespace core;
    RunSettings run;
    BAND_FROM_IMAGE(img, run);
    const Common common = DECODE_COMMON(img);
    std::vector<Shown> shown;
    auto add = [&](std::string label, std::string value, Bytes bytes) {
        shown.push_back({std::move(label), std::move(value), bytes});
    };
    // Band, first IF and step change the words a frequency takes: a changed
    // word that still reads as the same frequency is accounted for by them.
    const Bytes band_bytes = bytes_of({B_R_HIGH, B_R_LOW, B_FLAGS_B});
    add("band", std::string(band_word(band_of(run))), band_bytes | words_at(1) | words_at(3));
    add("first IF", std::to_string(run.FIRST_IF) + " MHz", bytes_of({B_FLAGS_B}) | words_at(3));
    add("step", step_text(img, run), band_bytes | words_at(1) | words_at(3));
    Bytes name_bytes;
    for (int n = B_NAME; n < B_NAME + NAME_SIZE; ++n) name_bytes.set(static_cast<std::size_t>(n));
    add("name", quoted_name(common.FILE), name_bytes);
    for (const FlagWords& f : FLAG_WORDS) {
        add(std::string(f.label), std::string(common.*f.flag ? f.on : f.off), bytes_of({f.byte}));
    }
    add("system tone", std::string(LOCK[static_cast<std::size_t>(common.TONE - 1)]), bytes_of({B_FLAGS_A, B_FLAGS_B}));
    add("interval", rate_text(common.RATE) + " s", bytes_of({B_RATE}));
    add("time-out timer", std::to_string(common.TOT) + " s", bytes_of({B_TOT}));
    add("channel count", std::to_string(img(B_CHANNELS)), bytes_of({B_CHANNELS}));
    add("firmware", firmware_text(img(B_FIRMWARE)), bytes_of({B_FIRMWARE}));
    add("checksum", std::to_string(img(B_CHECKSUM)), bytes_of({B_CHECKSUM}));
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        const auto ch = DECODE_CHANNEL(img, run, k);
        const std::string channel = "channel " + std::to_string(k) + " ";
        const std::string none = "no step";
        add(channel + "transmit", ch ? frequency_text(ch->TX_FREQ) : none,
            bytes_of({record_byte(k, 1), record_byte(k, 2)}));
        add(channel + "receive", ch ? frequency_text(ch->RX_FREQ) : none,
            bytes_of({record_byte(k, 3), record_byte(k, 4)}));
        for (const ToneColumn& tone : all_tones(edition)) {
            add(channel + std::string(tone.label), tone_text(img, k, tone.record_byte),
                bytes_of({record_byte(k, tone.record_byte)}));
        }
    }
    return shown;
}

}  // namespace

std::vector<std::string> image_differences(const core::Image& before, const core::Image& after, Edition edition) {
    const std::vector<Shown> a = describe(before, edition);
    const std::vector<Shown> b = describe(after, edition);
    std::vector<std::string> lines;
    Bytes told;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].value == b[i].value) continue;
        lines.push_back(a[i].label + ": " + a[i].value + " -> " + b[i].value);
        told |= a[i].bytes;
    }
    for (int n = 1; n <= core::IMAGE_SIZE; ++n) {
        if (before(n) != after(n) && !told.test(static_cast<std::size_t>(n))) {
            lines.push_back("byte " + std::to_string(n) + ": " + std::to_string(before(n)) + " -> " +
                            std::to_string(after(n)));
        }
    }
    return lines;
}

int run_diff(const DiffCommand& cmd, std::ostream& out, std::ostream& err) {
    const auto before = load_image(cli::file_to_read(cmd.before), err);
    const auto after = load_image(cli::file_to_read(cmd.after), err);
    if (!before || !after) return TROUBLE;
    const std::vector<std::string> lines = image_differences(*before, *after, cmd.edition);
    for (const std::string& line : lines) out << line << "\n";
    return lines.empty() ? DONE : DIFFERENT;
}

}  // namespace image_tool
