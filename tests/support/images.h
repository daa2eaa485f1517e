// The captured images of tests/data, read by file name ("vhf_if48.qb6").
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/image.h"

namespace support {

inline std::filesystem::path data_path(std::string_view name) {
    return std::filesystem::path(QBT610_SOURCE_DIR "/tests/data/") / name;
}

// A file that is missing or not a whole image fails the test that reads it.
inline core::Image data_image(std::string_view name) {
    std::ifstream in(data_path(name), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    core::Image img;
    if (bytes.size() != img.bytes.size()) throw std::runtime_error(data_path(name).string() + ": not an image");
    std::copy(bytes.begin(), bytes.end(), img.bytes.begin());
    return img;
}

}  // namespace support
