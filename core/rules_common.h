// The repeater's common settings as data: where each lives in the image, the
// words the common data editor and the report give its values, its key in a
// text form of the image, and the values it may take. The decoding, both
// editors' lines and the report read this table and nothing else.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/finding.h"
#include "core/image.h"

namespace core {

// Bits of one byte of the image.
struct Bits {
    int byte;
    std::uint8_t mask;
};

// Byte 6 besides the common flags.
inline constexpr Bits BAND_CODE{B_FLAGS_B, 0x03};    // 1 VHF, 2 800 MHz, 0 UHF; 3 reads as VHF
inline constexpr Bits SPARE_BITS{B_FLAGS_B, 0x0C};   // never written, carried
inline constexpr Bits FIRST_IF_48{B_FLAGS_B, 0x10};  // first IF 48 MHz, else 45
inline constexpr std::array<int, 2> FIRST_IF_MHZ{45, 48};  // FIRST_IF_48 clear, set
// What the common settings leave alone in byte 6.
inline constexpr std::uint8_t FLAGS_B_KEPT = BAND_CODE.mask | SPARE_BITS.mask | FIRST_IF_48.mask;

// The system tone's two selector bits: byte 6's gives tone 3 whatever byte 1's
// says, so byte 1's is dropped under it when the settings are written back.
inline constexpr Bits SYSTEM_TONE_2{B_FLAGS_A, 0x20};
inline constexpr Bits SYSTEM_TONE_3{B_FLAGS_B, 0x20};

enum class Kind { NAME, FLAG, SYSTEM_TONE, INTERVAL, TIME_OUT };

// The two words of a value, true first. A valued setting's first word is the
// unit after its value; a report word left empty shows as a blank line.
struct Words {
    std::string_view on;
    std::string_view off;
};

struct CommonSetting {
    Kind kind;
    bool Common::*flag;     // FLAG: the decoded member
    Bits bits;              // NAME: the first of its NAME_SIZE bytes
    Words editor;           // as the common data editor shows them, blank-padded
    std::string_view report_label;  // empty: not among the report's setting lines
    Words report;
    bool Common::*shown_if;  // shown only while this is true; null: always
    std::string_view key;    // in the text form of the image: "name", or under "common"
    bool key_words;          // the key takes the editor's words, trimmed; else true or false
};

// In the editor's order, which the report's setting lines follow too.
enum class Setting { NAME, MCOR, TRUNK, ONAIR, DEMP, PREMP, SYSTEM_TONE, LOCMIC, COURTESY, PRISAMP, INTERVAL,
                     DUAL_TONE, TIME_OUT };

inline constexpr std::array<CommonSetting, 13> COMMON_SETTINGS{{
    {Kind::NAME, nullptr, {B_NAME, 0xFF}, {}, {}, {}, nullptr, "name", true},
    {Kind::FLAG, &Common::MCOR, {B_FLAGS_A, 0x01}, {"High", "Low "}, "    Mobile COR Polarity :          ",
     {"High", "Low "}, nullptr, "cor_polarity", true},
    {Kind::FLAG, &Common::TRUNK, {B_FLAGS_A, 0x02}, {"Trunking    ", "Conventional"},
     "    Mobile Type:                   ", {"Trunking    ", "Conventional"}, nullptr, "mobile_radio", true},
    {Kind::FLAG, &Common::ONAIR, {B_FLAGS_A, 0x04}, {"High", "Low "}, "    On-Air Polarity                ",
     {"High", "Low "}, nullptr, "on_air_polarity", true},
    {Kind::FLAG, &Common::DEMP, {B_FLAGS_A, 0x08}, {"De-emp", "Flat  "}, "    Tx Response (QBT-610->Mobile): ",
     {"De-Emphasis", "Flat       "}, nullptr, "tx_audio", true},
    {Kind::FLAG, &Common::PREMP, {B_FLAGS_A, 0x10}, {"Pre-emp", "Flat   "}, "    Rx Response (Mobile->QBT-610): ",
     {"Pre-Emphasis", "Flat        "}, nullptr, "rx_audio", true},
    {Kind::SYSTEM_TONE, nullptr, SYSTEM_TONE_2, {}, "    System tone:                   ", {}, nullptr,
     "system_tone", true},
    {Kind::FLAG, &Common::LOCMIC, {B_FLAGS_A, 0x80}, {"Yes", "No "}, "    Local Mic Repeat:              ",
     {"Yes", "No "}, nullptr, "local_mic_repeat", false},
    {Kind::FLAG, &Common::COURTESY, {B_FLAGS_B, 0x80}, {"Yes", "No "}, "    Courtesy Blip:                 ",
     {"Yes", "No "}, nullptr, "courtesy_blip", false},
    {Kind::FLAG, &Common::PRISAMP, {B_FLAGS_A, 0x40}, {"Yes", "No "}, "    Priority Sampling:             ",
     {"Yes", "No "}, nullptr, "priority_sampling", false},
    {Kind::INTERVAL, nullptr, {B_RATE, 0xFF}, {" Sec", ""}, "    Interval:                      ",
     {" Seconds", ""}, &Common::PRISAMP, "interval", true},
    {Kind::FLAG, &Common::DUAL_TONE, {B_FLAGS_B, 0x40}, {"Enable ", "Disable"},
     "    Dual Tone Detect:              ", {"Enabled ", ""}, nullptr, "dual_tone_decode", false},
    {Kind::TIME_OUT, nullptr, {B_TOT, 0xFF}, {}, {}, {}, nullptr, "time_out", true},
}};

constexpr const CommonSetting& setting(Setting s) { return COMMON_SETTINGS[static_cast<std::size_t>(s)]; }

// A setting's value in words, the editor's or the report's: the name as it
// stands, a flag's word, the system tone, the interval with its unit, the
// time-out in seconds three wide.
std::string setting_text(const CommonSetting& s, const Words& words, const Common& common);

// The priority-sample interval, byte 5 in hundredths of a second. The editor
// steps it by 0.25 s from 0.25 to 2.50 and round again; the byte holds up to 2.55.
inline constexpr int INTERVAL_STEP = 25;
inline constexpr int INTERVAL_LAST = 250;
inline constexpr int INTERVAL_MAX = 255;

// The next step above the interval, after 2.50 s back to 0.25 s; an interval
// off the steps (a loaded one) joins them at the next step.
int next_interval(int rate);
// An interval the editor's steps reach; the finding gives the steps.
Check check_interval(int rate);

// The base-to-port time-out, byte 16 in counts of 2.56 s. The editor takes
// whole seconds from 30 to 120, kept as the nearest count (halves up), which
// may read back one second different.
inline constexpr int TIME_OUT_LOW = 30;
inline constexpr int TIME_OUT_HIGH = 120;
inline constexpr int TIME_OUT_COUNT = 256;  // hundredths of a second

int time_out_seconds(int byte);
// The count for seconds, never past 0 or 255.
std::uint8_t time_out_byte(int seconds);
bool time_out_in_range(int seconds);
// A time-out in range that reads back as itself; the finding names the
// nearest that do.
Check check_time_out(int seconds);

// TONE 1, 2, 3 and round again.
int next_system_tone(int tone);

// Byte 7 as the common data editor shows it: each nibble one character ("3.0"),
// a nibble above 9 as "*". Empty for 0, no version reported.
std::optional<std::string> firmware_text(int byte);

}  // namespace core
