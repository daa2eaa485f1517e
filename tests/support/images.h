// The captured images of tests/data, read by file name ("vhf_if48.qb6").
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstddef>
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

// An image as the bytes on the line or in a file, and back; bytes past the
// image are left out, and a short one leaves the rest zero.
inline std::string bytes_of(const core::Image& img) { return {img.bytes.begin(), img.bytes.end()}; }
inline core::Image image_of(std::string_view bytes) {
    core::Image img;
    for (std::size_t i = 0; i < img.bytes.size() && i < bytes.size(); ++i)
        img.bytes[i] = static_cast<std::uint8_t>(bytes[i]);
    return img;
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
