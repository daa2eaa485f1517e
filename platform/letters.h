// Capitals and small letters as the program's names, switches and keys know
// them: the ASCII letters have the other case, every other character or key
// code is its own, whatever the locale (a data-file name or a switch means
// the same on every machine; the CP437 characters above 127 have no case).
#pragma once
#include <algorithm>
#include <concepts>
#include <string>
#include <string_view>

namespace platform {

template <std::integral C>
constexpr C upper(C c) {
    return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}

template <std::integral C>
constexpr C lower(C c) {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c;
}

inline std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = upper(c);
    return result;
}

inline std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lower(c);
    return result;
}

// a and b alike but for the case of their letters.
constexpr bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace platform
