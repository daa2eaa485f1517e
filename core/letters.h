// Capitals as the program's names and switches know them: the ASCII letters
// a-z have one, every other character is its own, whatever the locale (a
// data-file name or a switch means the same on every machine).
#pragma once
#include <string>
#include <string_view>

namespace core {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = upper(c);
    return result;
}

}  // namespace core
