// The customer editions and the tone labels the channel editor shows in each.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "core/tables.h"

namespace core {

enum class Edition { STANDARD, KALVORIN, WQZ };
inline constexpr std::size_t EDITION_COUNT = static_cast<std::size_t>(Edition::WQZ) + 1;

// The KALVORIN edition never runs with the WQZ option, so WQZ is asked first.
constexpr Edition edition_of(int PC_KALVORI, int PC_WQZ) {
    return PC_WQZ == 1 ? Edition::WQZ : PC_KALVORI == 1 ? Edition::KALVORIN : Edition::STANDARD;
}

// The 7-character labels of the transmit, receive and encode tones (record
// bytes 5, 6 and 7); empty where the edition has no such field.
using ToneLabels = std::array<std::string_view, 3>;
struct EditionLabels {
    Edition edition;
    ToneLabels labels;
};
inline constexpr std::array<EditionLabels, EDITION_COUNT> TONE_LABELS{{
    {Edition::STANDARD, {"Encode ", "Decode ", ""}},
    {Edition::KALVORIN, {"EMG PL ", "RPT PL ", ""}},
    {Edition::WQZ, {"\"C\" PL ", "\"S\" PL ", " Tx PL "}},
}};
static_assert(keyed_in_order(TONE_LABELS, &EditionLabels::edition, EDITION_COUNT), "TONE_LABELS is keyed by Edition");

constexpr const ToneLabels& tone_labels(Edition e) {
    return TONE_LABELS[static_cast<std::size_t>(e)].labels;
}

}  // namespace core
