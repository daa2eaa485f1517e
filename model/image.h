// The personality image: 128 bytes, numbered 1 to 128 as in the byte map.
#pragma once
#include <array>
#include <cstdint>

namespace model {

constexpr int IMAGE_SIZE = 128;

struct Image {
    std::array<std::uint8_t, IMAGE_SIZE> bytes{};

    // Byte n of the map, n from 1 to 128.
    std::uint8_t& operator()(int n) { return bytes.at(static_cast<std::size_t>(n - 1)); }
    std::uint8_t operator()(int n) const { return bytes.at(static_cast<std::size_t>(n - 1)); }

    friend bool operator==(const Image&, const Image&) = default;
};

// How the image is read; not stored in it. The band is VHF when VHF is true,
// else 800 MHz when EHM is true, else UHF.
struct RunSettings {
    bool VHF = false;
    bool EHM = false;
    int FIRST_IF = 45;     // MHz, 45 or 48
    bool SPLINTER = false; // 6.25 kHz VHF step

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

}  // namespace model
