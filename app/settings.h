// The program settings that start-up takes from the one-byte local settings
// file and from the command-line switches, and the byte written back at quit.
// Everything here but the two file helpers is pure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/image.h"
#include "core/program_settings.h"
#include "native/files.h"

namespace app {

using core::Settings;

using core::decode_settings;
using core::SETTINGS_FILE;

// What the switches leave for one run: the kept settings, which go back into
// the byte, and the rest, which last for this run only.
struct Switched {
    Settings settings;
    core::RunSettings run;  // the band of the byte, the first IF and step of -48 and -O
    bool DEBUG = false;
    bool force_monochrome = false;  // -B: COLOR := false whatever the display
    bool usage_requested = false;   // -H or -?: show the usage box and end

    friend bool operator==(const Switched&, const Switched&) = default;
};

// The stored settings with the first ten arguments (the program name not
// among them) applied in order. A switch is the first table entry that the
// upper-cased argument begins with; anything else is ignored. -H or -? sets
// usage_requested and ends the scan.
Switched apply_switches(const Settings& stored, std::span<const std::string> arguments);

// The KALVORIN edition has none of the other editions' options.
void apply_kalvorin(Settings& settings);

using core::settings_byte;

// The F_READB result for the settings file, or nullopt when it cannot be opened.
std::optional<int> read_settings_file(native::Files& files);

// Puts the byte in place of the file as a whole: a failure leaves the old
// file, and goes unnoticed.
void write_settings_file(std::uint8_t byte);

}  // namespace app
