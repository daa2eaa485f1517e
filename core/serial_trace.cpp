#include "core/serial_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace core {

namespace {

// A clear never reads more than this: a line that keeps talking must not hold it.
constexpr std::size_t CLEAR_READ_LIMIT = 4096;

std::tm local_now(long& ms) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    ms = ts.tv_nsec / 1000000;
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return local;
}

}  // namespace

SerialTrace::~SerialTrace() {
    if (fd_ >= 0) ::close(fd_);
}

void SerialTrace::start_from_environment() {
    if (fd_ >= 0) return;
    const char* path = std::getenv(VARIABLE);
    if (!path || !*path) return;
    fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) return;
    long ms = 0;
    const std::tm t = local_now(ms);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &t);
    note(std::string("trace ") + date + ", process " + std::to_string(::getpid()));
}

void SerialTrace::note(std::string_view text) {
    write_line("# " + std::string(text));
}

void SerialTrace::sent(std::string_view bytes, std::size_t asked) {
    if (fd_ < 0) return;
    std::string body = "> " + (bytes.empty() ? std::string("(none)") : hex_bytes(bytes));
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

void SerialTrace::clearing_input(platform::SerialDevice& device) {
    if (fd_ < 0) return;
    std::string pending;
    std::uint8_t buf[256];
    while (pending.size() < CLEAR_READ_LIMIT) {
        const int n = device.read_available(buf, sizeof buf);
        if (n <= 0) break;
        pending.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    note(pending.empty() ? "clear input" : "clear input: " + hex_bytes(pending));
}

void SerialTrace::write_line(std::string_view body) {
    if (fd_ < 0) return;
    long ms = 0;
    const std::tm t = local_now(ms);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03ld ", t.tm_hour, t.tm_min, t.tm_sec, ms);
    // One write a line: with O_APPEND, lines of two programs tracing into the
    // same file never mix.
    const std::string line = stamp + std::string(body) + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk costs the trace, never the transfer
        done += static_cast<std::size_t>(n);
    }
}

std::string hex_bytes(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

std::string line_text(const platform::LineSettings& settings) {
    return std::to_string(settings.baud) + " " + std::to_string(settings.data_bits) +
           static_cast<char>(std::toupper(static_cast<unsigned char>(settings.parity))) +
           std::to_string(settings.stop_bits);
}

}  // namespace core
