// A log of the serial line for field support: with QBT610_TRACE naming a
// file, every byte the port sends or receives is appended to it, one exchange
// a line, so a failed transfer can be read afterwards:
//
//   12:34:56.789 # open port 2 /dev/ttyS1 300 8N1
//   12:34:56.790 > 01
//   12:34:56.823 < 06
//   12:34:57.823 < (none)
//
// Local time of day with milliseconds, ">" sent, "<" received, "#" what the
// port did. A trace that cannot be opened or written is simply off: it never
// disturbs the port.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/serial_device.h"

namespace core {

class SerialTrace {
public:
    static constexpr const char* VARIABLE = "QBT610_TRACE";

    SerialTrace() = default;
    ~SerialTrace();
    SerialTrace(const SerialTrace&) = delete;
    SerialTrace& operator=(const SerialTrace&) = delete;

    // Opens the file the variable names for appending, unless the trace is
    // on already; a line with the date and the process starts it.
    void start_from_environment();
    // Opens path for appending in the same way, unless the trace is on
    // already; false when it cannot, with errno saying why.
    bool start(const std::string& path);
    bool on() const { return fd_ >= 0; }

    void note(std::string_view text);                       // "# text"
    void sent(std::string_view bytes, std::size_t asked);   // "> 01 02", with the shortfall if any
    void received(std::string_view bytes, bool hung_up);    // "< 01 06", "< (none)"
    // What a clear of the input discarded, and what it kept because it came
    // after the line went idle: "# clear input: 01 06", "... kept 06".
    void cleared(std::string_view discarded, std::string_view kept);

private:
    void write_line(std::string_view body);

    int fd_ = -1;
};

// "01 06": two upper-case hex digits a byte.
std::string hex_bytes(std::string_view bytes);

// "300 8N1".
std::string line_text(const platform::LineSettings& settings);

}  // namespace core
