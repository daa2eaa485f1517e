// The customer editions and the tone labels the channel editor shows in each.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/editions.h"

namespace image_tool {

using core::Edition;

// One tone of a channel record: its record byte and its label, trimmed.
struct ToneColumn {
    int record_byte;
    std::string_view label;
};

// The editor's tone fields of the edition in record order: two, and the
// transmit tone of record byte 7 in the WQZ edition only.
std::vector<ToneColumn> shown_tones(Edition edition);

// All three tones; byte 7 keeps its WQZ label in the other editions, the only
// name the program gives it, so a difference there is not lost.
std::array<ToneColumn, 3> all_tones(Edition edition);

// "standard", "kalvorin" or "wqz", in any case.
std::optional<Edition> edition_named(std::string_view name);
std::string_view edition_name(Edition edition);  // "standard", "kalvorin", "wqz"

}  // namespace image_tool
