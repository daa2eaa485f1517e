#include "tools/image/problems.h"

#include "platform/shown_text.h"

namespace image_tool {

namespace {

constexpr std::size_t SHOWN = 20;        // lines told before "and N more"
constexpr std::size_t LONGEST_CHARACTER = 4;  // bytes of UTF-8

// The bytes of what starts at shown[at]: an escape, a character or a byte.
std::size_t unit_length(std::string_view shown, std::size_t at) {
    const auto c = static_cast<unsigned char>(shown[at]);
    if (c == '\\' && at + 3 < shown.size() && shown[at + 1] == 'x') return 4;
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string excerpt(std::string_view value, std::size_t max) {
    // Enough of the value for max bytes shown, and the whole of a character
    // cut there, so its bytes are never shown as strays.
    const std::size_t taken = max + LONGEST_CHARACTER - 1;
    const std::string shown = platform::shown_text(value.substr(0, taken));
    std::size_t cut = 0;
    while (cut < shown.size() && cut < max) {
        const std::size_t unit = unit_length(shown, cut);
        // An escape may run past max, as a control byte did; a character that
        // does not fit waits for the "...".
        if (shown[cut] != '\\' && cut + unit > max) break;
        cut += unit;
    }
    if (cut >= shown.size() && value.size() <= taken) return shown;
    return shown.substr(0, cut) + "...";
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
