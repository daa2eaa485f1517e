// Byte fixtures written as numbers: bytes({255, 250, 44}).
#pragma once
#include <initializer_list>
#include <string>

namespace support {

inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (const int b : list) s += static_cast<char>(b);
    return s;
}

}  // namespace support
