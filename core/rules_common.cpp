/*
 * Words the common settings' stored values, steps them round their choices and refuses values the
 * editor would not keep. Findings take their path from the setting table's key. The time-out check
 * runs both conversions, seconds to count and back, so a change to either one's rounding changes
 * which seconds pass.
 */
#include "core/rules_common.h"

#include <algorithm>
#include <cstdio>

namespace core {

std::string setting_text(const CommonSetting& s, const Words& words, const Common& common) {
    switch (s.kind) {
    case Kind::NAME: return common.FILE;
    case Kind::FLAG: return std::string(common.*s.flag ? words.on : words.off);
    // TONE counts from 1 and is not checked here: it must lie within LOCK.
    case Kind::SYSTEM_TONE: return std::string(LOCK[static_cast<std::size_t>(common.TONE - 1)]);
    case Kind::INTERVAL: return rate_text(common.RATE) + std::string(words.on);
    case Kind::TIME_OUT: {
        char text[16];
        std::snprintf(text, sizeof text, "%3d", common.TOT);
        return text;
    }
    }
    return {};
}

int next_interval(int rate) {
    // The division drops a part step: 60 gives 75, while 250 gives 275 and so wraps to 25.
    const int next = (rate / INTERVAL_STEP + 1) * INTERVAL_STEP;
    return next > INTERVAL_LAST ? INTERVAL_STEP : next;
}

Check check_interval(int rate) {
    // 0 is a multiple of the step too; the lower limit refuses it.
    if (rate >= INTERVAL_STEP && rate <= INTERVAL_LAST && rate % INTERVAL_STEP == 0) return std::nullopt;
    return Finding{std::string(setting(Setting::INTERVAL).key),
                   rate_text(rate) + " is not a step of the interval (" + rate_text(INTERVAL_STEP) + " to " +
                       rate_text(INTERVAL_LAST) + " Sec in steps of " + rate_text(INTERVAL_STEP) + ")"};
}

int time_out_seconds(int byte) { return byte * TIME_OUT_COUNT / 100; }

std::uint8_t time_out_byte(int seconds) {
    // The clamp keeps the product in range.
    const int count = (std::clamp(seconds, 0, 1000) * 100 + TIME_OUT_COUNT / 2) / TIME_OUT_COUNT;
    return static_cast<std::uint8_t>(std::min(count, 255));
}

bool time_out_in_range(int seconds) { return seconds >= TIME_OUT_LOW && seconds <= TIME_OUT_HIGH; }

Check check_time_out(int seconds) {
    const std::string key(setting(Setting::TIME_OUT).key);
    if (!time_out_in_range(seconds))
        return Finding{key, std::to_string(seconds) + " is outside " + std::to_string(TIME_OUT_LOW) + "-" +
                                std::to_string(TIME_OUT_HIGH) + " Seconds"};
    // 32 is stored as 13 counts, 33.28 s, which truncates to 33, so 32 is not kept.
    auto kept = [](int s) { return time_out_seconds(time_out_byte(s)) == s; };
    if (kept(seconds)) return std::nullopt;
    // Both ends of the range, 30 and 120, are kept, so the searches stop within it: from 32 they
    // reach 30 and 33.
    int below = seconds, above = seconds;
    while (!kept(below)) --below;
    while (!kept(above)) ++above;
    return Finding{key, std::to_string(seconds) + " would read back as " +
                            std::to_string(time_out_seconds(time_out_byte(seconds))) + " (the timer counts 2.56 s): " +
                            std::to_string(below) + " or " + std::to_string(above) + " are kept"};
}

int next_system_tone(int tone) { return tone % static_cast<int>(LOCK.size()) + 1; }

std::optional<std::string> firmware_text(int byte) {
    if (byte == 0) return std::nullopt;
    auto nibble = [](int n) { return n <= 9 ? static_cast<char>('0' + n) : '*'; };
    // 0x3A gives "3.*".
    return std::string{nibble(byte / 16), '.', nibble(byte % 16)};
}

}  // namespace core
