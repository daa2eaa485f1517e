// A channel's values as the tool writes them: the texts the program shows,
// without their padding.
#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "core/image.h"

namespace image_tool {

std::string_view trimmed(std::string_view s);  // a view into s

// "VHF, UHF or 800": the words of a list for a message.
template <typename Range, typename Word>
std::string choices(const Range& range, Word word) {
    std::string text;
    for (std::size_t i = 0; i < std::size(range); ++i)
        text += (i == 0 ? "" : i + 1 == std::size(range) ? " or " : ", ") + std::string(word(range[i]));
    return text;
}

// "155.0000", or 8 asterisks when it does not fit the program's field.
std::string frequency_text(double mhz);

// "67.0" for the tone code in record byte b of channel k.
std::string tone_text(const core::Image& img, int k, int b);

// The name in quotes, blanks kept; quotes, backslashes and control bytes escaped.
std::string quoted_name(std::string_view name);

// The channel step the image's divider gives in the band: "5 kHz", "6.25 kHz",
// "none" when bytes 3 and 4 are both 0.
std::string step_text(const core::Image& image, const core::RunSettings& run);

// Byte 7 as the common-data editor shows it: "3.0", a nibble above 9 as "*"
// followed by the byte's number, "none" for 0.
std::string firmware_text(int byte);

}  // namespace image_tool
