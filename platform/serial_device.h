// Serial ports on termios: the program's end of the cable, and the pseudo-
// terminal the repeater emulator offers in place of one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/line.h"

namespace platform {

// The device behind serial port 1 or 2: $QBT610_COM1 / $QBT610_COM2, by
// default /dev/ttyS0 and /dev/ttyS1. Other port numbers have none.
std::optional<std::string> serial_port_path(int port);

// One open serial device. It owns the descriptor, the exclusive hold, the
// lock file and the device's own settings, which go back on close.
class SerialDevice final : public Line {
public:
    SerialDevice();
    // Looking for lock files, and keeping its own, in lock_folders in place
    // of the system's.
    explicit SerialDevice(std::vector<std::string> lock_folders);
    ~SerialDevice() override;
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens path in raw mode with the settings and raises DTR and RTS. Fails
    // on invalid settings (before touching the device), a missing device, one
    // that is not a terminal, one in use elsewhere (EBUSY: its exclusive use
    // already set, our flock held, or a live lock file, even for root), or
    // settings that do not take, with errno saying why. Closes the device
    // opened before, if any.
    bool open(const std::string& path, const LineSettings& settings);
    // Why the last open failed, as an errno value (EBUSY: in use elsewhere,
    // EINVAL: settings refused); 0 after one that succeeded.
    int open_error() const { return open_error_; }
    void close() override;
    bool is_open() const override { return fd_ >= 0; }
    int fd() const override { return fd_; }
    const LineSettings& settings() const override { return settings_; }

    void discard_output() override;
    void discard_input() override;

    std::size_t write(std::span<const std::uint8_t> bytes, int timeout_ms) override;
    int output_queued() const override;
    int read_available(std::uint8_t* out, std::size_t max) override;
    void wait_readable(int timeout_ms) const override;

private:
    int fd_ = -1;
    int open_error_ = 0;
    int held_slot_ = -1;  // the device's own settings, in the exit guard's table
    LineSettings settings_{};
    std::vector<std::string> lock_folders_;
};

// The master side of a pseudo-terminal, for the repeater emulator: the
// program opens the slave path as its serial device.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair, with the slave raw at 300 bit/s so nothing it is sent
    // comes back before the program sets it up.
    bool open();
    int fd() const { return fd_; }
    const std::string& slave_path() const { return slave_path_; }

    // The speed the program set on its end, in bit/s.
    int line_speed() const;
    // No one holds the slave open (also before anyone has opened it).
    bool slave_closed() const;

    // What the program has written, at most max bytes, without waiting; 0
    // when nothing has come or no one holds the slave.
    std::size_t read(std::uint8_t* out, std::size_t max);
    // One byte to the program, without waiting; false when it did not go.
    bool write(std::uint8_t byte);

private:
    int fd_ = -1;
    std::string slave_path_;
};

}  // namespace platform
