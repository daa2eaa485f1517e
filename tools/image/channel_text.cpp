#include "tools/image/channel_text.h"

#include "core/encoding.h"

namespace image_tool {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string frequency_text(double mhz) { return std::string(trimmed(core::freq_text(mhz))); }

std::string tone_text(const core::Image& img, int k, int b) {
    return std::string(trimmed(core::TONE_TEXT(img(core::record_byte(k, b)))));
}

}  // namespace image_tool
