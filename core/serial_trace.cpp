/*
 * Keeps a time-stamped text log of a serial port's traffic, one line per event. While fd_ is
 * negative tracing is off and the recording calls write nothing, so callers need not ask first.
 * Sent bytes, received bytes and notes differ by their leading mark, and all pass through
 * write_line, which adds the time and appends.
 */
#include "core/serial_trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/letters.h"
#include "platform/process.h"
#include "platform/system_clock.h"

namespace core {

namespace {

}  // namespace

SerialTrace::~SerialTrace() {
    if (fd_ >= 0) platform::close_file(fd_);
}

void SerialTrace::start_from_environment() {
    // Runs at every port open, so a trace already going is kept.
    if (fd_ >= 0) return;
    const char* path = std::getenv(VARIABLE);
    if (!path || !*path) return;
    start(path);
}

bool SerialTrace::start(const std::string& path) {
    // The first file stays: a later call with another path still returns true but opens nothing.
    if (fd_ >= 0) return true;
    fd_ = platform::open_for_append(path);
    if (fd_ < 0) return false;
    const std::tm t = platform::local_time_now().date;
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    // Needs fd_ set. The date stands only here, as line stamps carry just the time of day.
    note(std::string("trace ") + date + ", process " + std::to_string(platform::process_id()));
    return true;
}

void SerialTrace::note(std::string_view text) {
    write_line("# " + std::string(text));
}

void SerialTrace::sent(std::string_view bytes, std::size_t asked) {
    if (fd_ < 0) return;
    std::string body = "> " + (bytes.empty() ? std::string("(none)") : hex_bytes(bytes));
    // A short send shows both counts: 3 bytes queued of 5 end in "(3 of 5 sent)".
    if (bytes.size() < asked) body += " (" + std::to_string(bytes.size()) + " of " + std::to_string(asked) + " sent)";
    write_line(body);
}

void SerialTrace::received(std::string_view bytes, bool hung_up) {
    if (fd_ < 0) return;
    std::string body = "< ";
    if (!bytes.empty()) body += hex_bytes(bytes) + (hung_up ? " (hung up)" : "");
    else body += hung_up ? "(hung up)" : "(none)";
    write_line(body);
}

void SerialTrace::cleared(std::string_view discarded, std::string_view kept) {
    if (fd_ < 0) return;
    std::string text = discarded.empty() ? "clear input" : "clear input: " + hex_bytes(discarded);
    if (!kept.empty()) text += ", kept " + hex_bytes(kept);
    note(text);
}

void SerialTrace::write_line(std::string_view body) {
    if (fd_ < 0) return;
    const platform::LocalTime now = platform::local_time_now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", now.date.tm_hour, now.date.tm_min, now.date.tm_sec,
                  now.ms);
    // One write a line: appended, lines of two programs tracing into the same
    // file never mix. A full disk costs the trace, never the transfer.
    platform::write_fully(fd_, stamp + std::string(body) + "\n");
}

std::string hex_bytes(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Unsigned first: where char is signed, 0xA5 would shift to a negative index. Here it
        // gives 10 and 5, "A5".
        const auto b = static_cast<std::uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

// For example 9600 baud, 8 data bits, parity 'n' and 1 stop bit give "9600 8N1".
std::string line_text(const platform::LineSettings& settings) {
    return std::to_string(settings.baud) + " " + std::to_string(settings.data_bits) +
           platform::upper(settings.parity) +
           std::to_string(settings.stop_bits);
}

}  // namespace core
