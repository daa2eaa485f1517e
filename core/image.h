// The personality image: 128 bytes, numbered 1 to 128 as in the byte map.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

constexpr int IMAGE_SIZE = 128;

struct Image {
    std::array<std::uint8_t, IMAGE_SIZE> bytes{};

    // Byte n of the map, n from 1 to 128.
    std::uint8_t& operator()(int n) { return bytes.at(static_cast<std::size_t>(n - 1)); }
    std::uint8_t operator()(int n) const { return bytes.at(static_cast<std::size_t>(n - 1)); }

    friend bool operator==(const Image&, const Image&) = default;
};

enum class Band { VHF, UHF, B800 };
inline constexpr std::size_t BAND_COUNT = static_cast<std::size_t>(Band::B800) + 1;

// How the image is read; not stored in it.
struct RunSettings {
    Band band = Band::UHF;
    // Both band bits (byte 6's code 3, a settings byte with bits 6 and 7) read
    // as VHF, and the 800 MHz bit stays: the settings byte gives it back, and
    // the band menu counts 800 as the band in use too.
    bool EHM_too = false;
    int FIRST_IF = 45;     // MHz, 45 or 48
    bool SPLINTER = false; // 6.25 kHz VHF step

    // Whether the band is in use; VHF and EHM are its views. VHF is asked
    // first, so both true read as VHF.
    constexpr bool holds(Band b) const { return band == b || (b == Band::B800 && EHM_too); }
    constexpr bool VHF() const { return holds(Band::VHF); }
    constexpr bool EHM() const { return holds(Band::B800); }

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

constexpr Band band_of(const RunSettings& run) { return run.band; }
// The band alone, as a band change or a default image leaves it.
void set_band(RunSettings& run, Band band);
std::string_view band_word(Band band);          // "VHF", "UHF", "800"

// Byte numbers of the map.
constexpr int B_FLAGS_A = 1;       // common flags A
constexpr int B_CHANNELS = 2;      // channel count, carried but never read
constexpr int B_R_HIGH = 3;        // reference divider R, high byte
constexpr int B_R_LOW = 4;
constexpr int B_RATE = 5;          // priority-sample interval, hundredths of a second
constexpr int B_FLAGS_B = 6;       // band code and common flags B
constexpr int B_FIRMWARE = 7;
constexpr int B_CHECKSUM = 8;
constexpr int B_TOT = 16;          // eighth byte of record 1: time-out timer, 2.56 s units
constexpr int B_NAME = 121;        // 121 to 128
constexpr int NAME_SIZE = 8;
constexpr int CHANNEL_COUNT = 14;
constexpr int RECORD_SIZE = 8;

// Image byte number of byte b (1 to 8) of channel record k (1 to 14).
constexpr int record_byte(int k, int b) { return RECORD_SIZE * k + b; }

// What follows the name in bytes 121 to 128: a saved file's name is padded
// with blanks, while the common-data editor writes back zeros after its name,
// so a name that ended in a zero byte keeps ending there.
enum class NamePad : std::uint8_t { ZERO = 0, BLANK = ' ' };

// Bytes 121 to 128: the first 8 characters of name, then pad.
void write_name(Image& img, std::string_view name, NamePad pad);

// Reference divider R, bytes 3 (high) and 4 (low).
int reference_divider(const Image& img);

// The tone texts; a tone code is the position minus one, code 0 is no tone.
constexpr std::array<std::string_view, 40> CTCSS = {
    "  0.0", " 67.0", " 69.3", " 71.9", " 74.4", " 77.0", " 79.7", " 82.5",
    " 85.4", " 88.5", " 91.5", " 94.8", " 97.4", "100.0", "103.5", "107.2",
    "110.9", "114.8", "118.8", "123.0", "127.3", "131.8", "136.5", "141.3",
    "146.2", "151.4", "156.7", "162.2", "167.9", "173.8", "179.9", "186.2",
    "192.8", "203.5", "210.7", "218.1", "225.7", "233.6", "241.8", "250.3",
};

// System tone texts for TONE 1 to 3.
inline constexpr std::array<std::string_view, 3> LOCK = {"832.5", "847.5", "682.5"};

// Sum of bytes 1 to 128 without 7 and 8, modulo 256. Not stored: callers write byte 8.
std::uint8_t CHECKSUM(const Image& img);

// The whole default image for the run settings' band, step and first IF.
Image DEFAULT_IMAGE(const RunSettings& run);

// The band's reference divider, band code and bytes 1 to 6 of every record,
// for SPLINTER and FIRST_IF of run. Nothing else changes, the checksum included.
void BAND_DEFAULTS(Image& img, Band band, const RunSettings& run);

// VHF, EHM and FIRST_IF from byte 6, after a load or a receive. SPLINTER stays.
void BAND_FROM_IMAGE(const Image& img, RunSettings& run);

// The common settings as the editor and the report work with them.
struct Common {
    std::string FILE;       // up to 8 characters: bytes 121 to 128 before the first 0
    bool MCOR = false;
    bool TRUNK = false;
    bool ONAIR = false;
    bool DEMP = false;
    bool PREMP = false;
    bool PRISAMP = false;
    bool LOCMIC = false;
    bool COURTESY = false;
    bool DUAL_TONE = false;
    int TONE = 1;           // 1 to 3, index into LOCK plus one
    int RATE = 0;           // hundredths of a second, so an unstepped interval comes back exactly
    int TOT = 0;            // whole seconds

    friend bool operator==(const Common&, const Common&) = default;
};

Common DECODE_COMMON(const Image& img);

// Writes bytes 1, 5, 16, 121 to 128 and bits 5 to 7 of byte 6. RATE and the
// stored time-out saturate at 0 and 255: a byte never wraps into another value.
void ENCODE_COMMON(Image& img, const Common& common);

// RATE as shown: 4 characters with 2 decimals ("0.75").
std::string rate_text(int rate);

}  // namespace core
