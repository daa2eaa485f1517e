// What the transfer needs of a serial line, local or at a remote site.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct LineSettings {
    int baud = 300;
    int data_bits = 8;   // 5 to 8
    char parity = 'N';   // E, M, N, O or S, either case
    int stop_bits = 1;   // 1 or 2

    // Data bits, parity letter, stop bits and a speed termios knows.
    bool valid() const;
    // Bits one character takes on the line: start, data, parity, stop.
    int bits_per_char() const;
};

// One open line: a serial device, or a serial device server's port reached
// over the network.
class Line {
public:
    virtual ~Line() = default;

    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // The descriptor the event pump polls for input.
    virtual int fd() const = 0;
    virtual const LineSettings& settings() const = 0;

    virtual void discard_output() = 0;  // queued and not yet sent
    virtual void discard_input() = 0;   // received and not yet read

    // Writes in order, waiting for room at most timeout_ms in all; returns the
    // count written.
    virtual std::size_t write(std::span<const std::uint8_t> bytes, int timeout_ms) = 0;
    // Bytes still in the kernel's transmit queue (0 where it cannot tell).
    virtual int output_queued() const = 0;
    // Reads what has arrived, at most max bytes, without waiting. Returns the
    // count, or -1 when the line has hung up.
    virtual int read_available(std::uint8_t* out, std::size_t max) = 0;
    // Waits at most timeout_ms for input or a hang-up.
    virtual void wait_readable(int timeout_ms) const = 0;

    // The time from our end to the far line and back, in ms: 0 on a local line.
    virtual int round_trip_ms() const { return 0; }
};

}  // namespace platform
