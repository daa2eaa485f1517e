/*
 * Keeps the first refusals as finished lines, counts the rest, and writes both when told. Each
 * reason first has its control bytes made visible and its length bounded.
 */
#include "tools/image/problems.h"

#include <cstdio>

namespace image_tool {

namespace {

constexpr std::size_t SHOWN = 20;        // lines told before "and N more"

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string excerpt(std::string_view value, std::size_t max) {
    std::string out;
    std::size_t i = 0;
    for (; i < value.size() && out.size() < max; ++i) {
        // Unsigned, since a plain char may be negative and a UTF-8 byte such as 0xC3 would then
        // count as a control byte.
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += value[i];
        }
    }
    if (i == value.size()) return out;
    // Cut before a character whose bytes would not all be shown.
    while (!out.empty() && continuation(value[i])) {
        // With max 40 and a two-byte character at bytes 39 and 40, its lead byte is taken back and
        // 39 bytes remain.
        --i;
        out.pop_back();
    }
    return out + "...";
}

void Problems::add(int line, int column, const std::string& reason) {
    // Counts even when it returns: 25 calls keep 20 lines, and tell adds "and 5 more".
    if (count_++ >= SHOWN) return;
    std::string where = file_;
    if (line > 0) where += ":" + std::to_string(line);
    if (column > 0) where += ":" + std::to_string(column);
    lines_.push_back(where + ": " + excerpt(reason, REASON_SHOWN));
}

void Problems::tell(std::ostream& err) const {
    for (const std::string& l : lines_) err << l << "\n";
    if (count_ > lines_.size()) err << file_ << ": and " << count_ - lines_.size() << " more\n";
}

}  // namespace image_tool
