#include "app/settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/letters.h"
#include "native/bits.h"
#include "platform/files.h"

namespace app {

namespace {

using native::BIT_AND;

int bit(int byte, int mask) { return BIT_AND(byte, mask) / mask; }

struct Switch {
    std::string_view dash;
    std::string_view other;  // the second form, empty where there is none
    void (*apply)(Settings&);
};

// Order matters: an argument takes the first entry it begins with, so -C12
// is -C1 and -DEBUG never reaches -D+.
constexpr std::array<Switch, 15> SWITCHES{{
    {"-DEBUG", "/DEBUG", [](Settings& s) { s.DEBUG = true; }},
    {"-C1", "", [](Settings& s) { s.PC_COM = 1; }},
    {"-C2", "", [](Settings& s) { s.PC_COM = 2; }},
    {"-B", "", [](Settings& s) { s.force_monochrome = true; }},
    {"-M+", "/M+", [](Settings& s) { s.PC_MULT = 1; }},
    {"-M-", "/M-", [](Settings& s) { s.PC_MULT = 0; }},
    {"-D+", "/D+", [](Settings& s) { s.PC_DUAL = 1; }},
    {"-D-", "/D-", [](Settings& s) { s.PC_DUAL = 0; }},
    {"-KALVORIN+", "", [](Settings& s) { s.PC_KALVORI = 1; }},
    {"-KALVORIN-", "", [](Settings& s) { s.PC_KALVORI = 0; }},
    {"-WQZ+", "", [](Settings& s) { s.PC_WQZ = 1; }},
    {"-WQZ-", "", [](Settings& s) { s.PC_WQZ = 0; }},
    {"-O", "", [](Settings& s) { s.SPLINTER = true; }},
    {"-48", "", [](Settings& s) { s.FIRST_IF = 48; }},
    {"-H", "-?", [](Settings& s) { s.usage_requested = true; }},
}};

constexpr std::size_t ARGUMENTS_LOOKED_AT = 10;

const Switch* find_switch(std::string_view argument) {
    for (const Switch& s : SWITCHES)
        if (argument.starts_with(s.dash) || (!s.other.empty() && argument.starts_with(s.other)))
            return &s;
    return nullptr;
}

}  // namespace

Settings decode_settings(std::optional<int> byte) {
    Settings settings;
    if (!byte) return settings;
    settings.PC_COM = BIT_AND(*byte, 3);
    settings.PC_MULT = bit(*byte, 4);
    settings.PC_DUAL = bit(*byte, 8);
    settings.PC_KALVORI = bit(*byte, 16);
    settings.PC_WQZ = bit(*byte, 32);
    settings.PC_VHF = bit(*byte, 64);
    settings.PC_800 = bit(*byte, 128);
    return settings;
}

void apply_switches(Settings& settings, std::span<const std::string> arguments) {
    const std::size_t count = std::min(arguments.size(), ARGUMENTS_LOOKED_AT);
    for (const std::string& argument : arguments.first(count)) {
        const Switch* s = find_switch(core::upper(argument));
        if (!s) continue;
        s->apply(settings);
        if (settings.usage_requested) return;
    }
}

void apply_kalvorin(Settings& settings) {
    if (settings.PC_KALVORI != 1) return;
    settings.PC_MULT = 0;
    settings.PC_DUAL = 0;
    settings.PC_WQZ = 0;
}

core::RunSettings initial_run_settings(const Settings& settings) {
    return {.VHF = settings.PC_VHF == 1,
            .EHM = settings.PC_800 == 1,
            .FIRST_IF = settings.FIRST_IF,
            .SPLINTER = settings.SPLINTER};
}

std::uint8_t settings_byte(const Settings& settings, bool VHF, bool EHM) {
    int byte = settings.PC_COM;
    if (settings.PC_MULT == 1) byte += 4;
    if (settings.PC_DUAL == 1) byte += 8;
    if (settings.PC_KALVORI == 1) byte += 16;
    if (settings.PC_WQZ == 1) byte += 32;
    if (VHF) byte += 64;
    if (EHM) byte += 128;
    return static_cast<std::uint8_t>(byte);
}

std::optional<int> read_settings_file(native::Files& files) {
    const std::int16_t handle = files.F_OPEN(SETTINGS_FILE);
    if (handle == -1) return std::nullopt;
    const int byte = files.F_READB(handle);
    files.F_CLOSE(handle);
    return byte;
}

void write_settings_file(std::uint8_t byte) {
    // The name itself is replaced, never a file a link in its place points to,
    // and a write that fails leaves the old byte.
    platform::write_whole_file(SETTINGS_FILE, std::string(1, static_cast<char>(byte)), true);
}

}  // namespace app
