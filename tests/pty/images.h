// Images for the transfer tests.
#pragma once
#include <array>
#include <cstdint>

#include "core/image.h"

namespace ptytest {

// The default UHF image (45 MHz first IF), byte for byte: what the repeater
// emulator holds when it is given no image file.
inline core::Image default_uhf_image() {
    core::Image img;
    const std::array<std::uint8_t, 8> header = {73, 1, 4, 136, 75, 32, 0, 52};
    const std::array<std::uint8_t, 8> record = {241, 143, 225, 129, 0, 1, 0, 0};
    const std::array<std::uint8_t, 8> name = {81, 85, 79, 82, 86, 69, 88, 32};  // "QUORVEX "
    for (int i = 0; i < 8; ++i) img(1 + i) = header[static_cast<std::size_t>(i)];
    for (int k = 1; k <= 14; ++k)
        for (int b = 1; b <= 8; ++b) img(8 * k + b) = record[static_cast<std::size_t>(b - 1)];
    img(16) = 47;  // time-out timer of record 1: 120 s
    for (int i = 0; i < 8; ++i) img(121 + i) = name[static_cast<std::size_t>(i)];
    return img;
}

// An image unlike the default, its blocks' last bytes
// none of them 6, its checksum right.
inline core::Image test_image() {
    core::Image img;
    for (int n = 1; n <= core::IMAGE_SIZE; ++n) img(n) = static_cast<std::uint8_t>(n * 7 + 3);
    img(8) = core::CHECKSUM(img);
    return img;
}

}  // namespace ptytest
