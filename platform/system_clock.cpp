/*
 * Reads the realtime and monotonic clocks through one helper, converts wall time to the local zone
 * through another, and cuts nanoseconds down to whole milliseconds.
 */
#include "platform/system_clock.h"

#include <time.h>

namespace platform {

namespace {

timespec now(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return ts;
}

std::tm local(time_t t) {
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

}  // namespace

LocalTime local_time_now() { return local_time_ago(0); }

LocalTime local_time_ago(std::int64_t seconds) {
    const timespec ts = now(CLOCK_REALTIME);
    // The seconds come off before the conversion, so the zone's rules for that earlier moment
    // apply.
    return {local(ts.tv_sec - static_cast<time_t>(seconds)), static_cast<int>(ts.tv_nsec / 1'000'000)};
}

std::int64_t monotonic_now_ms() {
    timespec ts = now(CLOCK_MONOTONIC);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

void sleep_ms(std::int64_t ms) {
    if (ms <= 0) return;
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    // A signal cuts nanosleep short with the rest in left, so the loop sleeps only what remains.
    while (::nanosleep(&left, &left) != 0) {
    }
}

std::int64_t SystemClock::monotonic_ms() const { return monotonic_now_ms(); }

std::int64_t SystemClock::ms_since_midnight() const {
    timespec ts = now(CLOCK_REALTIME);
    std::tm tm = local(ts.tv_sec);
    // A leap second (tm_sec 60) stays inside the day.
    std::int64_t s = (tm.tm_hour * 60LL + tm.tm_min) * 60 + (tm.tm_sec < 60 ? tm.tm_sec : 59);
    // 23:59:60.250 gives 86'399'250, still below the day's 86'400'000.
    return s * 1000 + ts.tv_nsec / 1'000'000;
}

std::tm SystemClock::local_date() const { return local(now(CLOCK_REALTIME).tv_sec); }

}  // namespace platform
