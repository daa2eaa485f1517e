// The program settings kept from run to run in the settings byte: the serial
// port, the editions and the band of the last run.
#pragma once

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

}  // namespace core
