#include "tools/image/edition.h"

#include <algorithm>
#include <cctype>

namespace image_tool {

namespace {

// The channel editor's 7-character labels, trailing and leading blanks dropped.
struct EditionLabels {
    Edition edition;
    std::string_view name;
    std::string_view tx;  // record byte 5
    std::string_view rx;  // record byte 6
    bool shows_enc;       // record byte 7
};
constexpr std::array<EditionLabels, 3> EDITIONS = {{
    {Edition::STANDARD, "standard", "Encode", "Decode", false},
    {Edition::KALVORIN, "kalvorin", "EMG PL", "RPT PL", false},
    {Edition::WQZ, "wqz", "\"C\" PL", "\"S\" PL", true},
}};
constexpr std::string_view ENC_LABEL = "Tx PL";

const EditionLabels& labels_of(Edition edition) {
    return *std::find_if(EDITIONS.begin(), EDITIONS.end(), [&](const EditionLabels& e) { return e.edition == edition; });
}

}  // namespace

std::array<ToneColumn, 3> all_tones(Edition edition) {
    const EditionLabels& e = labels_of(edition);
    return {{{5, e.tx}, {6, e.rx}, {7, ENC_LABEL}}};
}

std::vector<ToneColumn> shown_tones(Edition edition) {
    const auto all = all_tones(edition);
    return {all.begin(), all.begin() + (labels_of(edition).shows_enc ? 3 : 2)};
}

std::optional<Edition> edition_named(std::string_view name) {
    const auto it = std::find_if(EDITIONS.begin(), EDITIONS.end(), [&](const EditionLabels& e) {
        return std::equal(e.name.begin(), e.name.end(), name.begin(), name.end(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    });
    if (it == EDITIONS.end()) return std::nullopt;
    return it->edition;
}

}  // namespace image_tool
