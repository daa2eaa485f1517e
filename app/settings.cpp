#include "app/settings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/rules_common.h"
#include "platform/files.h"
#include "platform/letters.h"

namespace app {

namespace {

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
    {"-48", "", [](Switched& s) { s.run.FIRST_IF = core::FIRST_IF_MHZ[1]; }},
    {"-H", "-?", [](Switched& s) { s.usage_requested = true; }},
}};

constexpr std::size_t ARGUMENTS_LOOKED_AT = 10;

// Expects an upper-cased argument, since the table holds capitals only. The test for an empty
// second form is needed because every string starts with an empty one.
const Switch* find_switch(std::string_view argument) {
    for (const Switch& s : SWITCHES)
        if (argument.starts_with(s.dash) || (!s.other.empty() && argument.starts_with(s.other)))
            return &s;
    return nullptr;
}

}  // namespace

Switched apply_switches(const Settings& stored, std::span<const std::string> arguments) {
    Switched switched{.settings = stored, .run = core::last_band(stored)};
    const std::size_t count = std::min(arguments.size(), ARGUMENTS_LOOKED_AT);
    for (const std::string& argument : arguments.first(count)) {
        const Switch* s = find_switch(platform::upper(argument));
        if (!s) continue;
        s->apply(switched);
        if (switched.usage_requested) break;
    }
    return switched;
}

// Has to run after the switches: -KALVORIN+ then takes effect at once and overrides an -M+ beside
// it. The port and the band are left alone.
void apply_kalvorin(Settings& settings) {
    if (settings.PC_KALVORI != 1) return;
    settings.PC_MULT = 0;
    settings.PC_DUAL = 0;
    settings.PC_WQZ = 0;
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
