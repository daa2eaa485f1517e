// The repeater's end of the cable as the line uses it: the master side of a
// pseudo-terminal, or a real serial device with a null-modem cable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/open_watch.h"
#include "platform/serial_device.h"

namespace radio {

class Cable {
public:
    virtual ~Cable() = default;
    virtual int fd() const = 0;  // readable when bytes have come
    // What has come, at most max bytes, without waiting.
    virtual std::size_t read(std::uint8_t* out, std::size_t max) = 0;
    virtual bool write(std::uint8_t byte) = 0;  // false: the byte did not go
    virtual int speed() const = 0;              // bit/s the line runs at now
    // A real line delivers each byte a character time after the one before;
    // a pseudo-terminal at once, so there the line models the pace.
    virtual bool paced() const = 0;
    // The program's end is not open now; only a pseudo-terminal can tell.
    virtual bool program_closed() const = 0;
    // Readable once the program may have opened its end since forget_opens();
    // -1: nothing tells, so a closed end is looked at again later.
    virtual int opens_fd() const { return -1; }
    virtual void forget_opens() {}
};

class PseudoTerminalCable : public Cable {
public:
    // The pair is open already: its slave's opens are watched from now on.
    explicit PseudoTerminalCable(platform::PseudoTerminal& pty) : pty_(pty), opens_(pty.slave_path()) {}
    int fd() const override { return pty_.fd(); }
    std::size_t read(std::uint8_t* out, std::size_t max) override { return pty_.read(out, max); }
    bool write(std::uint8_t byte) override { return pty_.write(byte); }
    int speed() const override { return pty_.line_speed(); }
    bool paced() const override { return false; }
    bool program_closed() const override { return pty_.slave_closed(); }
    int opens_fd() const override { return opens_.fd(); }
    void forget_opens() override { opens_.forget(); }

private:
    platform::PseudoTerminal& pty_;
    platform::OpenWatch opens_;
};

class DeviceCable : public Cable {
public:
    explicit DeviceCable(platform::SerialDevice& device) : device_(device) {}
    int fd() const override { return device_.fd(); }
    std::size_t read(std::uint8_t* out, std::size_t max) override {
        const int n = device_.read_available(out, max);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bool write(std::uint8_t byte) override { return device_.write({&byte, 1}, 0) == 1; }
    int speed() const override { return device_.settings().baud; }
    bool paced() const override { return true; }
    bool program_closed() const override { return false; }

private:
    platform::SerialDevice& device_;
};

}  // namespace radio
