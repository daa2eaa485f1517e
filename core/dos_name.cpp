#include "core/dos_name.h"

#include <algorithm>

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

}  // namespace core
