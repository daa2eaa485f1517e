#include "app/settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "native/bits.h"
#include "platform/files.h"
#include "platform/letters.h"

namespace app {

namespace {

using native::BIT_AND;

int bit(int byte, int mask) { return BIT_AND(byte, mask) / mask; }

struct Switch {
    std::string_view dash;
    std::string_view other;  // the second form, empty where there is none
    void (*apply)(Switched&);
};

// Order matters: an argument takes the first entry it begins with, so -C12
// is -C1 and -DEBUG never reaches -D+.
constexpr std::array<Switch, 15> SWITCHES{{
    {"-DEBUG", "/DEBUG", [](Switched& s) { s.DEBUG = true; }},
    {"-C1", "", [](Switched& s) { s.settings.PC_COM = 1; }},
    {"-C2", "", [](Switched& s) { s.settings.PC_COM = 2; }},
    {"-B", "", [](Switched& s) { s.force_monochrome = true; }},
    {"-M+", "/M+", [](Switched& s) { s.settings.PC_MULT = 1; }},
    {"-M-", "/M-", [](Switched& s) { s.settings.PC_MULT = 0; }},
    {"-D+", "/D+", [](Switched& s) { s.settings.PC_DUAL = 1; }},
    {"-D-", "/D-", [](Switched& s) { s.settings.PC_DUAL = 0; }},
    {"-KALVORIN+", "", [](Switched& s) { s.settings.PC_KALVORI = 1; }},
    {"-KALVORIN-", "", [](Switched& s) { s.settings.PC_KALVORI = 0; }},
    {"-WQZ+", "", [](Switched& s) { s.settings.PC_WQZ = 1; }},
    {"-WQZ-", "", [](Switched& s) { s.settings.PC_WQZ = 0; }},
    {"-O", "", [](Switched& s) { s.run.SPLINTER = true; }},
    {"-48", "", [](Switched& s) { s.run.FIRST_IF = 48; }},
    {"-H", "-?", [](Switched& s) { s.usage_requested = true; }},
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

Switched apply_switches(const Settings& stored, std::span<const std::string> arguments) {
    Switched switched{.settings = stored, .run = {.VHF = stored.PC_VHF == 1, .EHM = stored.PC_800 == 1}};
    const std::size_t count = std::min(arguments.size(), ARGUMENTS_LOOKED_AT);
    for (const std::string& argument : arguments.first(count)) {
        const Switch* s = find_switch(platform::upper(argument));
        if (!s) continue;
        s->apply(switched);
        if (switched.usage_requested) break;
    }
    return switched;
}

void apply_kalvorin(Settings& settings) {
    if (settings.PC_KALVORI != 1) return;
    settings.PC_MULT = 0;
    settings.PC_DUAL = 0;
    settings.PC_WQZ = 0;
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
