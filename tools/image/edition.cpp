/*
 * Maps editions to and from their names and picks the tone labels for each. all_tones builds the
 * three columns, and shown_tones cuts that list to what the edition's editor shows, so both keep
 * record order.
 */
#include "tools/image/edition.h"

#include "core/rules_channel.h"
#include "platform/letters.h"
#include "tools/image/channel_text.h"

#include <algorithm>

namespace image_tool {

namespace {

struct EditionName {
    Edition edition;
    std::string_view name;
};
// Both lookups read this table: an edition without a row could not be named, and edition_name
// would call it "standard".
constexpr std::array<EditionName, 3> NAMES = {{
    {Edition::STANDARD, "standard"},
    {Edition::KALVORIN, "kalvorin"},
    {Edition::WQZ, "wqz"},
}};

}  // namespace

std::array<ToneColumn, 3> all_tones(Edition edition) {
    const core::ToneLabels& labels = core::tone_labels(edition);
    const std::string_view enc = core::tone_labels(Edition::WQZ)[2];
    const auto& bytes = core::TONE_BYTES;
    return {{{bytes[0].record_byte, trimmed(labels[0])}, {bytes[1].record_byte, trimmed(labels[1])}, {bytes[2].record_byte, trimmed(enc)}}};
}

std::vector<ToneColumn> shown_tones(Edition edition) {
    const auto all = all_tones(edition);
    // An empty third label marks an edition without that field; the test uses the edition's own
    // labels, because all_tones fills in the WQZ one.
    return {all.begin(), all.begin() + (core::tone_labels(edition)[2].empty() ? 2 : 3)};
}

std::optional<Edition> edition_named(std::string_view name) {
    const auto it = std::find_if(NAMES.begin(), NAMES.end(), [&](const EditionName& e) {
        return platform::same_letters(e.name, name);
    });
    if (it == NAMES.end()) return std::nullopt;
    return it->edition;
}

std::string_view edition_name(Edition edition) {
    for (const EditionName& e : NAMES)
        if (e.edition == edition) return e.name;
    return "standard";
}

}  // namespace image_tool
