// The program settings: the serial port and the editions, kept from run to
// run in the settings byte, and what the switches set for one run.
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

    // Set by switches on this run only; never kept in the byte.
    bool DEBUG = false;
    bool force_monochrome = false;  // -B: COLOR := false whatever the display
    bool SPLINTER = false;
    int FIRST_IF = 45;
    bool usage_requested = false;   // -H or -?: show the usage box and end

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace core
