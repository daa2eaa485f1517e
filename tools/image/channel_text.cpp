/*
 * Turns an image's values into text for messages and CSV fields, mostly by taking the core's
 * padded text and trimming its blanks. Values that are not there come out as the word "none".
 */
#include "tools/image/channel_text.h"

#include <cstdio>

#include "core/encoding.h"
#include "core/rules_common.h"
#include "platform/cp437.h"

namespace image_tool {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    // Blanks alone must return here, since substr from npos would throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// trimmed gives only a view, so the text is copied before what freq_text returned is gone.
std::string frequency_text(double mhz) { return std::string(trimmed(core::freq_text(mhz))); }

std::string step_text(const core::Image& image, const core::RunSettings& run) {
    const auto step = core::channel_step(image, run);
    if (!step) return "none";
    char buf[32];
    // The step is in MHz, and %g drops trailing zeros: 0.00625 becomes "6.25 kHz".
    std::snprintf(buf, sizeof buf, "%g kHz", *step * 1000);
    return buf;
}

std::string tone_text(const core::Image& img, int k, int b) {
    return std::string(trimmed(core::TONE_TEXT(img(core::record_byte(k, b)))));
}

// The name in quotes, blanks kept; quotes, backslashes and control bytes escaped.
std::string quoted_name(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        // Where char is signed, bytes from 128 up would be negative, count as below 32 and be
        // escaped instead of reaching utf8_of.
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 32 || code == 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", code);
            out += buf;
        } else {
            out += platform::utf8_of(std::string_view(&c, 1));
        }
    }
    return out + "\"";
}

std::string firmware_text(int byte) {
    const auto text = core::firmware_text(byte);
    if (!text) return "none";
    // "2.*" stands for six bytes; the number tells them apart.
    return text->find('*') == std::string::npos ? *text : *text + " (" + std::to_string(byte) + ")";
}

}  // namespace image_tool
