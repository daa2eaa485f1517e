/*
 * Turns the text of a frequency or a tone into a checked value, or into a reason why it is
 * refused. A result holds either the value and an empty reason or no value and a reason; a
 * frequency must be a plain number first and then get through core::exact_channel.
 */
#include "tools/image/channel_check.h"

#include <charconv>

#include "core/rules_channel.h"
#include "tools/image/channel_text.h"
#include "tools/image/problems.h"

namespace image_tool {

namespace {

// A plain decimal number: digits, at most one point, nothing else.
std::optional<double> decimal(std::string_view text) {
    text = trimmed(text);
    // from_chars alone would also take "-146", "1e2" or "inf", so other characters are refused
    // beforehand. The end test below then refuses "146.5.2", where reading stops at the second
    // point.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

Checked<double> channel_frequency(std::string_view text, bool transmit, const core::Image& img,
                                  const core::RunSettings& run) {
    const std::string shown = excerpt(trimmed(text));
    const auto f = decimal(text);
    if (!f) return {std::nullopt, "'" + shown + "' is not a frequency in MHz"};
    core::ChannelFrequency channel = core::exact_channel(*f, transmit, img, run, shown);
    if (channel.finding) return {std::nullopt, std::move(channel.finding->reason)};
    return {channel.mhz, {}};
}

Checked<std::string> channel_tone(std::string_view text) {
    const std::string_view t = trimmed(text);
    // The position counts from 1 and the table from 0, hence the - 1 wherever CTCSS is read with
    // it.
    const auto position = core::MATCH_TONE(t);
    // MATCH_TONE takes 67.05 for 67.0, as the editor's field does; a file must name the tone.
    if (!position || trimmed(core::CTCSS[static_cast<std::size_t>(*position - 1)]) != t) {
        return {std::nullopt, "'" + excerpt(t) + "' is not a tone of the table (" + std::string(trimmed(core::NO_TONE)) +
                                  " for none, " + std::string(trimmed(core::CTCSS[1])) + " ... " +
                                  std::string(trimmed(core::CTCSS[core::TONE_LAST_CODE])) + ")"};
    }
    // Hands back the table's own entry, untrimmed, not the text that was passed in.
    return {std::string(core::CTCSS[static_cast<std::size_t>(*position - 1)]), {}};
}

}  // namespace image_tool
