/*
 * Turns the common settings from stored values into words, steps them through what the editor
 * allows, and checks values that come from elsewhere. setting_text and the step functions take a
 * setting's table row and act by the kind of value it holds; a check returns nothing when the
 * value fits, else a Finding with the setting's key and the reason. The time-out and the firmware
 * version are single bytes with a converter each way, and each pair must be changed together.
 */
#include "core/rules_common.h"

#include <algorithm>
#include <cstdio>

#include "core/tables.h"

namespace core {

namespace {

std::string trimmed_unit(std::string_view unit) {
    const auto first = unit.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(unit.substr(first));
}

// The firmware byte's two parts, major first, as their nibbles.
struct FirmwarePart {
    int shift;
};
constexpr std::array<FirmwarePart, 2> FIRMWARE_PARTS{{{4}, {0}}};
constexpr int NIBBLE = 0x0F;

}  // namespace

std::string first_if_mark(int first_if) {
    return first_if == FIRST_IF_MHZ[1] ? std::to_string(first_if) + " MHz" : std::string();
}

std::string number_text(const Number& n, int value) {
    if (n.decimals == 2) return rate_text(value);
    return std::to_string(value);
}

std::string setting_text(const CommonSetting& s, const Words& words, const Common& common) {
    // Each kind of value has its own lambda; a kind added to the variant will not compile until it
    // is handled here too.
    return std::visit(Overloaded{
                          [&](const Text& t) { return common.*t.member; },
                          [&](const Flag& f) { return std::string(common.*f.member ? words.on : words.off); },
                          [&](const Choice& c) {
                              // Choices count from 1, so 1 takes words[0]; a value of 0 would
                              // index outside the words.
                              return std::string(c.words[static_cast<std::size_t>(common.*c.member - 1)]);
                          },
                          [&](const Number& n) {
                              std::string text = number_text(n, common.*n.member);
                              if (text.size() < static_cast<std::size_t>(n.width))
                                  text.insert(0, static_cast<std::size_t>(n.width) - text.size(), ' ');
                              // For a number, words.on carries the unit.
                              return text + std::string(words.on);
                          },
                      },
                      s.value);
}

bool shown(const CommonSetting& s, const Common& common) { return !s.shown_if || common.*s.shown_if; }

int next_step(const Number& n, int value) {
    // A value between steps goes up to the next multiple: with a step of 5, 12 gives 15. Past the
    // high end it starts again at low.
    const int next = (value / n.step + 1) * n.step;
    return next > n.high ? n.low : next;
}

Check check_step(const CommonSetting& s, int value) {
    const Number& n = std::get<Number>(s.value);
    // Steps are multiples counted from 0, as in next_step, and not from low.
    if (value >= n.low && value <= n.high && value % n.step == 0) return std::nullopt;
    return Finding{std::string(s.json_key), number_text(n, value) + " is not a step of the " + std::string(s.diff_label) +
                                                " (" + number_text(n, n.low) + " to " + number_text(n, n.high) + " " +
                                                trimmed_unit(s.editor.on) + " in steps of " + number_text(n, n.step) + ")"};
}

int next_choice(const Choice& c, int value) { return value % static_cast<int>(c.words.size()) + 1; }

int time_out_seconds(int byte) { return byte * TIME_OUT_COUNT / 100; }

// Half a count is added to round to the nearest: 60 s is 23.4 counts of 2.56 s and gives 23.
std::uint8_t time_out_byte(int seconds) {
    // The clamp keeps the product in range.
    const int count = (std::clamp(seconds, 0, 1000) * 100 + TIME_OUT_COUNT / 2) / TIME_OUT_COUNT;
    // 1000 seconds makes 391 counts, which the cast alone would wrap to 135.
    return static_cast<std::uint8_t>(std::min(count, 255));
}

Check check_time_out(int seconds) {
    const CommonSetting& s = setting(Setting::TIME_OUT);
    const Number& n = std::get<Number>(s.value);
    const std::string key(s.json_key);
    if (seconds < n.low || seconds > n.high)
        return Finding{key, std::to_string(seconds) + " is outside " + std::to_string(n.low) + "-" +
                                std::to_string(n.high) + " Seconds"};
    // Reading back drops the fraction, so some seconds do not survive the trip: 60 is stored as 23
    // counts, 58.88 s, and reads as 58.
    auto kept = [](int v) { return time_out_seconds(time_out_byte(v)) == v; };
    if (kept(seconds)) return std::nullopt;
    // From 60 the walks stop at 58 and 61. They end because 0 and 652, the longest time the byte
    // holds, are both kept; n.high must therefore not exceed 652.
    int below = seconds, above = seconds;
    while (!kept(below)) --below;
    while (!kept(above)) ++above;
    return Finding{key, std::to_string(seconds) + " would read back as " +
                            std::to_string(time_out_seconds(time_out_byte(seconds))) + " (the timer counts 2.56 s): " +
                            std::to_string(below) + " or " + std::to_string(above) + " are kept"};
}

std::optional<std::string> firmware_text(int byte) {
    if (byte == 0) return std::nullopt;
    std::string text;
    for (const FirmwarePart& p : FIRMWARE_PARTS) {
        const int part = (byte >> p.shift) & NIBBLE;
        if (!text.empty()) text += '.';
        // A nibble above 9 has no single digit, so 0x1A shows as 1.* here, while firmware_exact
        // writes 1.10.
        text += part <= 9 ? static_cast<char>('0' + part) : '*';
    }
    return text;
}

std::string firmware_exact(int byte) {
    if (byte == 0) return "none";
    std::string text;
    for (const FirmwarePart& p : FIRMWARE_PARTS) text += (text.empty() ? "" : ".") + std::to_string((byte >> p.shift) & NIBBLE);
    return text;
}

// Reverses firmware_exact: "1.10" puts 1 in the high nibble and 10 in the low one, giving 0x1A.
std::optional<std::uint8_t> firmware_byte(std::string_view text) {
    if (text == firmware_exact(0)) return 0;
    int byte = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < FIRMWARE_PARTS.size(); ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != '.')) return std::nullopt;
        int value = 0;
        const std::size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            value = value * 10 + (text[at] - '0');
            // Testing inside the loop keeps a long run of digits from overflowing value.
            if (value > NIBBLE) return std::nullopt;
        }
        // Both parts need at least one digit, so "1." and ".1" are refused.
        if (at == first) return std::nullopt;
        byte |= value << FIRMWARE_PARTS[i].shift;
    }
    // Version 0.0 is the byte of no version, which is written "none".
    if (at != text.size() || byte == 0) return std::nullopt;
    return static_cast<std::uint8_t>(byte);
}

}  // namespace core
