// The program settings kept from run to run in the settings byte: the serial
// port, the editions and the band of the last run.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "core/image.h"

namespace core {

struct Settings {
    int PC_COM = 2;      // serial port; 0 or 3 can come from a damaged byte
    int PC_MULT = 0;     // multi-channel edition
    int PC_DUAL = 0;     // dual tone decode option
    int PC_KALVORI = 0;  // KALVORIN customer edition
    int PC_WQZ = 0;      // WQZ customer edition
    int PC_VHF = 0;      // band of the last run: VHF
    int PC_800 = 0;      // band of the last run: 800 MHz

    friend bool operator==(const Settings&, const Settings&) = default;
};

// A setting's bits in the settings byte, read as (byte AND mask) over the
// mask's lowest bit. The bands' bits are in BANDS, each band's own.
struct SettingsBits {
    int Settings::*member;
    std::uint8_t mask;
};
inline constexpr std::array<SettingsBits, 5> SETTINGS_BITS{{
    {&Settings::PC_COM, 0x03},  // the port number as it is, 0 to 3
    {&Settings::PC_MULT, 0x04},
    {&Settings::PC_DUAL, 0x08},
    {&Settings::PC_KALVORI, 0x10},
    {&Settings::PC_WQZ, 0x20},
}};

// The one-byte settings file, in the current directory.
inline constexpr const char* SETTINGS_FILE = "QBT610.LCL";

// The settings a byte holds, PC_VHF and PC_800 among them.
Settings settings_of_byte(int byte);
// From the settings byte, or the defaults when there is no file. The byte is
// what F_READB gave, so -1 after a read error sets every bit.
Settings decode_settings(std::optional<int> byte);
// The band the settings byte held at the last run's end.
RunSettings last_band(const Settings& settings);
// The byte written at quit: the settings, and the bands the run holds.
std::uint8_t settings_byte(const Settings& settings, const RunSettings& run);

}  // namespace core
