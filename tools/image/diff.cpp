#include "tools/image/diff.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <initializer_list>

#include "core/encoding.h"
#include "core/rules_common.h"
#include "tools/image/channel_text.h"
#include "tools/image/commands.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

using core::Common;

using Bytes = std::bitset<core::IMAGE_SIZE + 1>;  // by byte number

// One setting as shown, with the bytes whose differences it accounts for.
struct SettingText {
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

// The labels diff gives the one-bit common settings, whose values it tells
// in the editor's words.
struct FlagLabel {
    core::Setting setting;
    std::string_view label;
};
constexpr std::array<FlagLabel, 9> FLAG_LABELS = {{
    {core::Setting::MCOR, "COR polarity (mobile)"},
    {core::Setting::TRUNK, "mobile radio"},
    {core::Setting::ONAIR, "on-air polarity"},
    {core::Setting::DEMP, "Tx audio (QBT-610->mobile)"},
    {core::Setting::PREMP, "Rx audio (mobile->QBT-610)"},
    {core::Setting::LOCMIC, "local mic repeat"},
    {core::Setting::COURTESY, "courtesy blip"},
    {core::Setting::PRISAMP, "priority sampling"},
    {core::Setting::DUAL_TONE, "dual tone decode"},
}};

// Everything the program shows of one image, in a fixed order, so two
// descriptions pair up item by item.
std::vector<SettingText> describe(const core::Image& img, Edition edition) {
    using namespace core;
    RunSettings run;
    BAND_FROM_IMAGE(img, run);
    const Common common = DECODE_COMMON(img);
    std::vector<SettingText> shown;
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
    for (const FlagLabel& f : FLAG_LABELS) {
        const CommonSetting& s = setting(f.setting);
        add(std::string(f.label), std::string(trimmed(common.*s.flag ? s.editor.on : s.editor.off)), bytes_of({s.bits.byte}));
    }
    add("system tone", std::string(LOCK[static_cast<std::size_t>(common.TONE - 1)]),
        bytes_of({SYSTEM_TONE_2.byte, SYSTEM_TONE_3.byte}));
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
    const std::vector<SettingText> a = describe(before, edition);
    const std::vector<SettingText> b = describe(after, edition);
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
    const auto before = load_image(file_to_read(cmd.before), err);
    const auto after = load_image(file_to_read(cmd.after), err);
    if (!before || !after) return TROUBLE;
    const std::vector<std::string> lines = image_differences(*before, *after, cmd.edition);
    for (const std::string& line : lines) out << line << "\n";
    return lines.empty() ? DONE : DIFFERENT;
}

}  // namespace image_tool
