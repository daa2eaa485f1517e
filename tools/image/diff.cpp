/*
 * Lists how two images differ. describe turns each image into labelled texts in one order,
 * image_differences compares them by position and marks the bytes each changed text accounts for,
 * and a last pass over the raw bytes reports the differences left unmarked. difference_lines first
 * gives both sides the same firmware, and run_diff does the comparison for two files. Labels,
 * order and byte sets must not depend on an image's contents, or the pairing breaks.
 */
#include "tools/image/diff.h"

#include <bitset>
#include <cstdio>
#include <initializer_list>

#include "core/encoding.h"
#include "core/rules_common.h"
#include "core/tables.h"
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
    // Byte numbers start at 1 and index the bits directly, hence the one extra bit; a number past
    // IMAGE_SIZE makes set throw std::out_of_range.
    for (const int n : numbers) b.set(static_cast<std::size_t>(n));
    return b;
}

// Record bytes first and first + 1, the divider word there, of every channel.
Bytes words_at(int first) {
    Bytes b;
    for (int k = 1; k <= core::CHANNEL_COUNT; ++k) {
        // A first of 1 collects the transmit words and a first of 3 the receive words, which is
        // how describe uses them.
        b |= bytes_of({core::record_byte(k, first), core::record_byte(k, first + 1)});
    }
    return b;
}

// A common setting in diff's words: a flag's the editor's, trimmed; a number
// in seconds.
std::string common_text(const core::CommonSetting& s, const Common& common) {
    // A choice counts from 1, so a member of 2 shows words[1]; the member has to be at least 1.
    return std::visit(core::Overloaded{
                          [&](const core::Text& t) { return quoted_name(common.*t.member); },
                          [&](const core::Flag& f) { return std::string(trimmed(common.*f.member ? s.editor.on : s.editor.off)); },
                          [&](const core::Choice& c) { return std::string(c.words[static_cast<std::size_t>(common.*c.member - 1)]); },
                          [&](const core::Number& n) { return core::number_text(n, common.*n.member) + " s"; },
                      },
                      s.value);
}

// The bytes a common setting's value lives in.
Bytes common_bytes(const core::CommonSetting& s) {
    Bytes b;
    const auto* text = std::get_if<core::Text>(&s.value);
    // A text of size 8 at byte 30 covers bytes 30 to 37; the other kinds start with a single byte.
    for (int i = 0; i < (text ? text->size : 1); ++i) b.set(static_cast<std::size_t>(s.bits.byte + i));
    // No byte has the number 0, so it marks a setting with no further byte.
    if (s.more.byte != 0) b.set(static_cast<std::size_t>(s.more.byte));
    return b;
}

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
    // The first IF covers the receive words but not the transmit words: a transmit word that
    // changes yet reads the same is left to the byte pass unless band or step changed too.
    add("first IF", std::to_string(run.FIRST_IF) + " MHz", bytes_of({B_FLAGS_B}) | words_at(3));
    add("step", step_text(img, run), band_bytes | words_at(1) | words_at(3));
    for (const CommonSetting& s : COMMON_SETTINGS) add(std::string(s.diff_label), common_text(s, common), common_bytes(s));
    add("channel count", std::to_string(img(B_CHANNELS)), bytes_of({B_CHANNELS}));
    add("firmware", firmware_text(img(B_FIRMWARE)), bytes_of({B_FIRMWARE}));
    add("checksum", std::to_string(img(B_CHECKSUM)), bytes_of({B_CHECKSUM}));
    for (int k = 1; k <= CHANNEL_COUNT; ++k) {
        const auto ch = DECODE_CHANNEL(img, run, k);
        const std::string channel = "channel " + std::to_string(k) + " ";
        // A channel that cannot be decoded still gets its entries, so both lists keep the same
        // length and positions.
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
        // Either side's set would do, as the bytes at a given position are the same in both lists.
        told |= a[i].bytes;
    }
    for (int n = 1; n <= core::IMAGE_SIZE; ++n) {
        // A byte shared by several settings counts as told as soon as one of them changed.
        if (before(n) != after(n) && !told.test(static_cast<std::size_t>(n))) {
            lines.push_back("byte " + std::to_string(n) + ": " + std::to_string(before(n)) + " -> " +
                            std::to_string(after(n)));
        }
    }
    return lines;
}

std::vector<std::string> difference_lines(const core::Differences& d, Edition edition) {
    core::Image compared = d.after;
    // With equal firmware bytes neither the firmware text nor the byte pass can report them;
    // compared is a copy, so d stays as it was.
    compared(core::B_FIRMWARE) = d.before(core::B_FIRMWARE);
    return image_differences(d.before, compared, edition);
}

int run_diff(const DiffCommand& cmd, std::ostream& out, std::ostream& err) {
    const auto before = load_image(file_to_read(cmd.before), err);
    const auto after = load_image(file_to_read(cmd.after), err);
    // Tested after both loads, so that two bad files are both reported in one run.
    if (!before || !after) return TROUBLE;
    const std::vector<std::string> lines = image_differences(*before, *after, cmd.edition);
    for (const std::string& line : lines) out << line << "\n";
    return lines.empty() ? DONE : DIFFERENT;
}

}  // namespace image_tool
