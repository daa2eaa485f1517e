/*
 * Packs the settings and the run's band into one byte and unpacks them, both by walking
 * SETTINGS_BITS and BANDS, so a bit's place is changed in those tables and not here. On reading,
 * the byte becomes a Settings, from which last_band makes the run's band; on writing,
 * settings_byte takes the bands from the run instead.
 */
#include "core/program_settings.h"

#include "core/rules_channel.h"

namespace core {

namespace {

constexpr int lowest_bit(int mask) { return mask & -mask; }

// Dividing by the lowest bit moves the field down: 0x80 under mask 0x80 gives 1. The mask must not
// be 0.
int read_bits(int byte, int mask) { return (byte & mask) / lowest_bit(mask); }

}  // namespace

Settings settings_of_byte(int byte) {
    Settings settings;
    for (const SettingsBits& b : SETTINGS_BITS) settings.*b.member = read_bits(byte, b.mask);
    for (const BandRules& band : BANDS)
        if (band.found) settings.*band.found = read_bits(byte, band.settings_bit);
    return settings;
}

Settings decode_settings(std::optional<int> byte) { return byte ? settings_of_byte(*byte) : Settings{}; }

RunSettings last_band(const Settings& settings) {
    std::uint8_t bits = 0;
    for (const BandRules& band : BANDS)
        if (band.found && settings.*band.found == 1) bits |= band.settings_bit;
    RunSettings run;
    run.band = band_found(bits, &BandRules::settings_bit);
    // With both band flags set, the band is VHF and EHM_too is true.
    run.EHM_too = EHM_too(bits, &BandRules::settings_bit);
    return run;
}

std::uint8_t settings_byte(const Settings& settings, const RunSettings& run) {
    int byte = 0;
    for (const SettingsBits& b : SETTINGS_BITS) {
        const int value = settings.*b.member;
        // A flag adds its bit only when it is 1; the port is added as it is.
        if (b.mask != lowest_bit(b.mask)) byte += value * lowest_bit(b.mask);
        else if (value == 1) byte += b.mask;
    }
    for (const BandRules& band : BANDS)
        if (run.holds(band.band)) byte += band.settings_bit;
    return static_cast<std::uint8_t>(byte);
}

}  // namespace core
