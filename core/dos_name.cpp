/*
 * Tests whether a text can be an image's name or a data file's base, by one character rule to
 * which the later functions add the length limit and the ban on blanks.
 */
#include "core/dos_name.h"

#include <algorithm>
#include <string>

#include "core/image.h"

namespace core {

namespace {
bool allowed(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}
}  // namespace

bool DOS_NAME(std::string_view word) {
    std::size_t end = word.find_last_not_of(' ');
    if (end == std::string_view::npos) return true;
    word = word.substr(0, end + 1);
    return std::all_of(word.begin(), word.end(), [](char c) { return allowed(static_cast<unsigned char>(c)); });
}

// The length counts trailing blanks too: 8 letters and a blank are refused.
bool image_name(std::string_view name) { return name.size() <= static_cast<std::size_t>(NAME_SIZE) && DOS_NAME(name); }

Check check_image_name(std::string_view name, std::string_view written) {
    if (image_name(name)) return std::nullopt;
    return Finding{"name", "'" + std::string(written.empty() ? name : written) + "' is not a name of up to 8 characters A-Z, 0-9, - and _"};
}

// Trailing blanks pass the name check, so blanks need their own search.
bool loadable(std::string_view base) { return image_name(base) && base.find(' ') == std::string_view::npos; }

}  // namespace core
