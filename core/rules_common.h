// The repeater's common settings as data: where each lives in the image, the
// words the common data editor and the report give its values, its key in a
// text form of the image, diff's label for it, and the values it may take.
// The decoding, both editors' lines, the report, the dump and diff read this
// table and nothing else.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/finding.h"
#include "core/image.h"

namespace core {

// Bits of one byte of the image; byte 0: none.
struct Bits {
    int byte;
    std::uint8_t mask;
};

// Byte 6 besides the common flags.
inline constexpr Bits BAND_CODE{B_FLAGS_B, 0x03};    // 1 VHF, 2 800 MHz, 0 UHF; 3 reads as VHF
inline constexpr Bits SPARE_BITS{B_FLAGS_B, 0x0C};   // never written, carried
inline constexpr Bits FIRST_IF_48{B_FLAGS_B, 0x10};  // first IF 48 MHz, else 45
inline constexpr std::array<int, 2> FIRST_IF_MHZ{45, 48};  // FIRST_IF_48 clear, set
// The title bar's mark of the first IF: "48 MHz" for the second, none for the first.
std::string first_if_mark(int first_if);

// The system tone's two selector bits: byte 6's gives tone 3 whatever byte 1's
// says, so byte 1's is dropped under it when the settings are written back.
inline constexpr Bits SYSTEM_TONE_2{B_FLAGS_A, 0x20};
inline constexpr Bits SYSTEM_TONE_3{B_FLAGS_B, 0x20};

// In the editor's order, which the report's setting lines follow too.
enum class Setting { NAME, MCOR, TRUNK, ONAIR, DEMP, PREMP, SYSTEM_TONE, LOCMIC, COURTESY, PRISAMP, INTERVAL,
                     DUAL_TONE, TIME_OUT };
inline constexpr std::size_t SETTING_COUNT = static_cast<std::size_t>(Setting::TIME_OUT) + 1;

// The two words of a value, true first. A number's first word is the unit
// after it; a report word left empty shows as a blank line.
struct Words {
    std::string_view on;
    std::string_view off;
};

// What a setting's value is.
// Characters typed in, up to size.
struct Text {
    std::string Common::*member;
    int size;
};
// One bit, shown as its two words.
struct Flag {
    bool Common::*member;
};
// One of a list of words, counted from 1, chosen in turn and round again.
struct Choice {
    int Common::*member;
    std::span<const std::string_view> words;
};
// A whole number of units from low to high: stepped by step and round again,
// or typed in. decimals moves the point in what is shown; width pads it.
struct Number {
    int Common::*member;
    int low;
    int high;
    int step;
    bool typed;
    int decimals;
    int width;
};
using Value = std::variant<Text, Flag, Choice, Number>;

struct CommonSetting {
    Setting key;
    Value value;
    Bits bits;                         // a text's first byte
    Bits more{};                       // a second place of the value, if any
    Words editor{};                    // as the common data editor shows them, blank-padded
    std::optional<Words> report{};     // the report's, where they differ from the editor's
    std::string_view report_label{};   // empty: not among the report's setting lines
    std::string_view json_key;         // "name", or under "common"
    bool json_words = true;            // a flag takes the editor's words, trimmed; else true or false
    std::string_view diff_label;
    bool Common::*shown_if = nullptr;  // shown only while this is true
};

// In the order of the dump's keys and of diff's lines.
inline constexpr std::array<CommonSetting, SETTING_COUNT> COMMON_SETTINGS{{
    {.key = Setting::NAME, .value = Text{&Common::FILE, NAME_SIZE}, .bits = {B_NAME, 0xFF}, .json_key = "name",
     .diff_label = "name"},
    {.key = Setting::MCOR, .value = Flag{&Common::MCOR}, .bits = {B_FLAGS_A, 0x01}, .editor = {"High", "Low "},
     .report_label = "    Mobile COR Polarity :          ", .json_key = "cor_polarity",
     .diff_label = "COR polarity (mobile)"},
    {.key = Setting::TRUNK, .value = Flag{&Common::TRUNK}, .bits = {B_FLAGS_A, 0x02},
     .editor = {"Trunking    ", "Conventional"}, .report_label = "    Mobile Type:                   ",
     .json_key = "mobile_radio", .diff_label = "mobile radio"},
    {.key = Setting::ONAIR, .value = Flag{&Common::ONAIR}, .bits = {B_FLAGS_A, 0x04}, .editor = {"High", "Low "},
     .report_label = "    On-Air Polarity                ", .json_key = "on_air_polarity",
     .diff_label = "on-air polarity"},
    {.key = Setting::DEMP, .value = Flag{&Common::DEMP}, .bits = {B_FLAGS_A, 0x08}, .editor = {"De-emp", "Flat  "},
     .report = Words{"De-Emphasis", "Flat       "}, .report_label = "    Tx Response (QBT-610->Mobile): ",
     .json_key = "tx_audio", .diff_label = "Tx audio (QBT-610->mobile)"},
    {.key = Setting::PREMP, .value = Flag{&Common::PREMP}, .bits = {B_FLAGS_A, 0x10}, .editor = {"Pre-emp", "Flat   "},
     .report = Words{"Pre-Emphasis", "Flat        "}, .report_label = "    Rx Response (Mobile->QBT-610): ",
     .json_key = "rx_audio", .diff_label = "Rx audio (mobile->QBT-610)"},
    {.key = Setting::LOCMIC, .value = Flag{&Common::LOCMIC}, .bits = {B_FLAGS_A, 0x80}, .editor = {"Yes", "No "},
     .report_label = "    Local Mic Repeat:              ", .json_key = "local_mic_repeat", .json_words = false,
     .diff_label = "local mic repeat"},
    {.key = Setting::COURTESY, .value = Flag{&Common::COURTESY}, .bits = {B_FLAGS_B, 0x80}, .editor = {"Yes", "No "},
     .report_label = "    Courtesy Blip:                 ", .json_key = "courtesy_blip", .json_words = false,
     .diff_label = "courtesy blip"},
    {.key = Setting::PRISAMP, .value = Flag{&Common::PRISAMP}, .bits = {B_FLAGS_A, 0x40}, .editor = {"Yes", "No "},
     .report_label = "    Priority Sampling:             ", .json_key = "priority_sampling", .json_words = false,
     .diff_label = "priority sampling"},
    {.key = Setting::DUAL_TONE, .value = Flag{&Common::DUAL_TONE}, .bits = {B_FLAGS_B, 0x40},
     .editor = {"Enable ", "Disable"}, .report = Words{"Enabled ", ""},
     .report_label = "    Dual Tone Detect:              ", .json_key = "dual_tone_decode", .json_words = false,
     .diff_label = "dual tone decode"},
    {.key = Setting::SYSTEM_TONE, .value = Choice{&Common::TONE, LOCK}, .bits = SYSTEM_TONE_2, .more = SYSTEM_TONE_3,
     .report_label = "    System tone:                   ", .json_key = "system_tone", .diff_label = "system tone"},
    // Byte 5 holds up to 2.55 s; the editor's steps end at 2.50.
    {.key = Setting::INTERVAL, .value = Number{&Common::RATE, 25, 250, 25, false, 2, 4}, .bits = {B_RATE, 0xFF},
     .editor = {" Sec", ""}, .report = Words{" Seconds", ""}, .report_label = "    Interval:                      ",
     .json_key = "interval", .diff_label = "interval", .shown_if = &Common::PRISAMP},
    // Any whole number of seconds in range is taken, whatever the editor's
    // message says of 5-second increments.
    {.key = Setting::TIME_OUT, .value = Number{&Common::TOT, 30, 120, 1, true, 0, 3}, .bits = {B_TOT, 0xFF},
     .json_key = "time_out", .diff_label = "time-out timer"},
}};

constexpr const CommonSetting& setting(Setting s) {
    for (const CommonSetting& c : COMMON_SETTINGS)
        if (c.key == s) return c;
    return COMMON_SETTINGS[0];  // never: every setting has its row
}

constexpr bool every_setting_once() {
    for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
        int rows = 0;
        for (const CommonSetting& c : COMMON_SETTINGS) rows += static_cast<std::size_t>(c.key) == i ? 1 : 0;
        if (rows != 1) return false;
    }
    return true;
}
static_assert(every_setting_once(), "each common setting has one row");

// The report's words for a setting.
constexpr const Words& report_words(const CommonSetting& s) { return s.report ? *s.report : s.editor; }

// A number as the dump and diff write it: "0.75", "120".
std::string number_text(const Number& n, int value);

// A setting's value in words, the editor's or the report's: the text as it
// stands, a flag's word, the chosen word, a number padded with its unit.
std::string setting_text(const CommonSetting& s, const Words& words, const Common& common);

// Whether the editor and the report show the setting for these values.
bool shown(const CommonSetting& s, const Common& common);

// The next step above the value, after high back to low; a value off the steps
// (a loaded one) joins them at the next step.
int next_step(const Number& n, int value);
// A value the steps reach; the finding gives the steps.
Check check_step(const CommonSetting& s, int value);

// The next word, after the last the first.
int next_choice(const Choice& c, int value);

// The priority-sample interval's byte: 2.55 s at most.
inline constexpr int INTERVAL_MAX = 255;

// The base-to-port time-out, byte 16 in counts of 2.56 s. The editor takes
// whole seconds, kept as the nearest count (halves up), which may read back
// one second different.
inline constexpr int TIME_OUT_COUNT = 256;  // hundredths of a second

int time_out_seconds(int byte);
// The count for seconds, never past 0 or 255.
std::uint8_t time_out_byte(int seconds);
// A time-out in range that reads back as itself; the finding names the
// nearest that do.
Check check_time_out(int seconds);

// Byte 7, the repeater's firmware version: the high nibble the major part,
// the low the minor. As the common data editor shows it, each part one
// character ("3.0"), above 9 "*"; empty for 0, no version reported.
std::optional<std::string> firmware_text(int byte);
// Each part in decimals ("3.10"), which firmware_byte reads back; "none" for 0.
std::string firmware_exact(int byte);
std::optional<std::uint8_t> firmware_byte(std::string_view text);

}  // namespace core
