// What the companion tells of a refused input: a screenful at most, each line
// short, no control byte but the line ends.
#pragma once
#include <algorithm>
#include <string_view>

#include "check.h"

namespace fuzz {

inline void check_messages(std::string_view err) {
    check(std::count(err.begin(), err.end(), '\n') <= 22, "a screenful of messages at most");
    std::size_t longest = 0;
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t end = std::min(err.find('\n', at), err.size());
        longest = std::max(longest, end - at);
        at = end + 1;
    }
    check(longest <= 300, "every message line short");
    check(std::none_of(err.begin(), err.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
          "control bytes shown escaped");
}

}  // namespace fuzz
