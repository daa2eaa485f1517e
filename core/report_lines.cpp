/*
 * Builds the printed report as a list of framed lines with their printer rows. report_lines
 * decodes the common settings once, then adds the heading, the labelled settings and the channels
 * from top to bottom; the rows come from that order, so a line added or dropped moves those below
 * it. Frame glyphs are converted to code page 437, where one byte is one printed column, so widths
 * can be counted in bytes.
 */
#include "core/report_lines.h"

#include <cstdio>
#include <string_view>

#include "core/encoding.h"
#include "core/rules_common.h"
#include "platform/cp437.h"

namespace core {

namespace {

constexpr int INNER_WIDTH = 62;  // between the two side frames

// The content between the side frames, blank-filled to the frame's width.
std::string framed(std::string content) {
    static const std::string side = platform::cp437("║");
    // Longer content is not cut: a caller must keep it within 62 bytes, or the right side frame
    // moves out of line.
    if (content.size() < INNER_WIDTH) content.append(INNER_WIDTH - content.size(), ' ');
    return side + content + side;
}

std::string rule(std::string_view left, std::string_view fill, std::string_view right) {
    std::string line = platform::cp437(left);
    // One byte of the converted glyph is repeated, so fill must be a single character.
    line.append(INNER_WIDTH, platform::cp437(fill)[0]);
    return line + platform::cp437(right);
}

// A setting's value in the report's words; empty for a blank line.
std::string report_value(const CommonSetting& s, const Common& common) {
    if (!shown(s, common)) return {};
    return setting_text(s, report_words(s), common);
}

std::string channel_line(const Image& img, const RunSettings& run, int k) {
    // Without a step there is no decoded channel, so the tones are read straight from record bytes
    // 5 and 6.
    const auto ch = DECODE_CHANNEL(img, run, k);
    const std::string none(8, '*');
    char number[8];
    std::snprintf(number, sizeof number, "%2d", k);
    return framed("    " + std::string(number) + "    " + (ch ? freq_text(ch->TX_FREQ) : none) + "  " +
                  (ch ? freq_text(ch->RX_FREQ) : none) + "   " +
                  std::string(TONE_TEXT(img(record_byte(k, 5)))) + "     " +
                  std::string(TONE_TEXT(img(record_byte(k, 6)))));
}

}  // namespace

std::string date_text(const Date& date) {
    // The second remainder keeps a negative number to two digits: 2005 gives 5, -1 gives 99.
    auto two = [](int v) { return ((v % 100) + 100) % 100; };
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", two(date.month), two(date.day), two(date.year));
    return buf;
}

std::vector<ReportLine> report_lines(const Image& img, const RunSettings& run, int PC_MULT, const Date& date) {
    const Common common = DECODE_COMMON(img);
    const std::string empty = framed("");
    const std::string divider = rule("╟", "─", "╢");
    std::string name;
    for (int i = 0; i < NAME_SIZE; ++i) name.push_back(static_cast<char>(img(B_NAME + i)));

    std::vector<ReportLine> lines;
    auto add = [&](std::string t) { lines.push_back({REPORT_FIRST_ROW + static_cast<int>(lines.size()), std::move(t)}); };
    add(rule("╔", "═", "╗"));
    add(empty);
    add(framed("    QBT-610 " + std::string(band_word(band_of(run)))));
    add(framed("    File Name: " + name));
    add(framed("    Date: " + date_text(date)));
    add(divider);
    // The report follows the editor's order, the settings' own.
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        const CommonSetting& s = setting(static_cast<Setting>(i));
        if (s.report_label.empty()) continue;
        const std::string value = report_value(s, common);
        // A setting that is not shown still takes a blank line, so the rows below do not depend on
        // the settings' values.
        add(value.empty() ? empty : framed(std::string(s.report_label) + value));
    }
    add(divider);
    add(empty);
    add(framed("    CH    Transmit  Receive   Encode    Decode"));
    const int channels = PC_MULT == 1 ? CHANNEL_COUNT : 1;
    for (int k = 1; k <= channels; ++k) add(channel_line(img, run, k));
    add(empty);
    add(rule("╚", "═", "╝"));
    return lines;
}

}  // namespace core
