/*
 * Copies outside text into a new string, writing the bytes that could act on a terminal as visible
 * hex. One pass steps from character to character: ASCII is judged by its single byte, and a
 * higher byte goes to utf8_length, whose answer says how many bytes to copy or escape together.
 * Each turn moves on by at least one byte, so malformed input ends too.
 */
#include "platform/shown_text.h"

#include <cstdio>

namespace platform {

namespace {

void escape(std::string& out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

// The length of the well-formed UTF-8 character at s[i] (no overlong form,
// no surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // The bound is tested before the read, so a character cut off at the end of the string gives
    // 0.
    const auto tail = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;  // overlong
        if (c == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

std::string shown_text(std::string_view outside) {
    std::string out;
    out.reserve(outside.size());
    for (std::size_t i = 0; i < outside.size();) {
        const auto c = static_cast<unsigned char>(outside[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) {
                escape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(outside, i);
        // U+0080 to U+009F are C2 80 to C2 9F.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(outside[i + 1]) < 0xA0;
        if (n == 0 || c1) {
            // A malformed lead costs one byte and the next is judged afresh: E2 41 becomes \xe2
            // and a plain A.
            const std::size_t bytes = n == 0 ? 1 : n;
            for (std::size_t k = 0; k < bytes; ++k) escape(out, static_cast<unsigned char>(outside[i + k]));
            i += bytes;
        } else {
            out.append(outside.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace platform
