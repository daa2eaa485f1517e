#include "tools/image/channel_check.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tools/image/channel_text.h"

namespace image_tool {

namespace {

struct Range {
    double low, high;
};

// The channel editor's accepted ranges, MHz, both ends included.
struct BandRanges {
    core::Band band;
    Range transmit, receive;
};
constexpr std::array<BandRanges, 3> RANGES = {{
    {core::Band::VHF, {136, 175}, {136, 174}},
    {core::Band::UHF, {400, 512}, {400, 512}},
    {core::Band::B800, {800, 950}, {800, 950}},
}};

// Half the last shown decimal: the most a shown frequency is off its channel.
constexpr double SHOWN_ROUNDING = 0.00005 + 1e-9;

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A plain decimal number: digits, at most one point, nothing else.
std::optional<double> decimal(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

Checked<double> channel_frequency(std::string_view text, bool transmit, const core::Image& img,
                                  const core::RunSettings& run) {
    const std::string shown(trimmed(text));
    const auto f = decimal(text);
    if (!f) return {std::nullopt, "'" + shown + "' is not a frequency in MHz"};
    const core::Band band = core::band_of(run);
    const BandRanges& r = RANGES[band == core::Band::VHF ? 0 : band == core::Band::UHF ? 1 : 2];
    const Range range = transmit ? r.transmit : r.receive;
    if (!(*f >= range.low && *f <= range.high)) {
        return {std::nullopt, shown + " is outside the " + std::string(core::band_word(band)) + (transmit ? " transmit" : " receive") +
                                  " range " + number_text(range.low) + "-" + number_text(range.high)};
    }
    const auto step = core::channel_step(img, run);
    if (!step) return {std::nullopt, "the image has no channel step (bytes 3 and 4 are 0)"};
    // The receive word counts the first-IF injection, so the receive grid is
    // shifted by the first IF.
    const double offset = transmit ? 0.0 : band == core::Band::VHF ? -run.FIRST_IF : run.FIRST_IF;
    const double below = core::SNAP_FREQ(*f - offset, *step) + offset;
    for (const double point : {below, below + *step}) {
        if (std::fabs(*f - point) <= SHOWN_ROUNDING) return {point, {}};
    }
    return {std::nullopt, shown + " is not a channel of the " + number_text(*step * 1000) + " kHz grid (" +
                              frequency_text(below) + " and " + frequency_text(below + *step) + " are)"};
}

Checked<std::string> channel_tone(std::string_view text) {
    const std::string_view t = trimmed(text);
    const auto position = core::MATCH_TONE(t);
    // MATCH_TONE takes 67.05 for 67.0, as the editor's field does; a file must name the tone.
    if (!position || trimmed(core::CTCSS[static_cast<std::size_t>(*position - 1)]) != t) {
        return {std::nullopt, "'" + std::string(t) + "' is not a tone of the table (0.0 for none, 67.0 ... 250.3)"};
    }
    return {std::string(core::CTCSS[static_cast<std::size_t>(*position - 1)]), {}};
}

std::string encode_failure(core::EncodeResult result, const core::Channel& ch) {
    switch (result) {
        case core::EncodeResult::OK: return {};
        case core::EncodeResult::NO_STEP: return "the image has no channel step";
        case core::EncodeResult::TX_UNFIT: return frequency_text(ch.TX_FREQ) + " does not fit the transmit divider word";
        case core::EncodeResult::RX_UNFIT: return frequency_text(ch.RX_FREQ) + " does not fit the receive divider word";
        case core::EncodeResult::UNKNOWN_TONE: return "a tone is not in the tone table";
    }
    return "cannot be encoded";
}

}  // namespace image_tool
