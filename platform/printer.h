// The printer: the device named by QBT610_PRINTER (by default /dev/lp0), its
// status as the PC printer status byte, and a raw byte stream to it; or a CUPS
// queue ("cups:NAME"), which takes the stream as one text job.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Machine;

constexpr int PRINTER_READY = 0x90;  // not busy, selected, no fault, paper, acknowledge idle

class Printer {
public:
    // With a machine, a queue's server is waited for through its pump.
    explicit Printer(Machine* machine = nullptr) : machine_(machine) {}
    ~Printer() { close(); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The device, named afresh on every open.
    static std::string device_path();

    // The status byte; the device is opened for it when not open yet. A
    // regular file or FIFO is ready when it opens for appending, a CUPS queue
    // when it exists, is enabled and accepts jobs; a device that cannot be
    // opened, or that does not answer, reports an I/O error.
    int status();
    // Sends every byte, opening the device when needed; false when it did not
    // take them all in time. The device is closed after a failure. A CUPS
    // queue's bytes are kept, as UTF-8, for the job finish() gives it.
    bool send(std::string_view bytes);
    // Ends a report: a CUPS queue is given what was sent as one job. False
    // when the queue did not take it; the job is kept for another try.
    bool finish();
    // Drops a job not yet given to its queue.
    void close();
    // Whether each report becomes a document of its own (a queue's job), so
    // that it starts on a fresh sheet rather than where the last one ended.
    bool report_is_document();

    // Stands in for the device's status (tests): set, it answers status().
    std::function<int()> status_source;

private:
    bool open();
    int device_status();

    Machine* machine_;
    int fd_ = -1;
    std::optional<std::string> queue_;  // the CUPS queue while open
    std::string job_;                   // what the queue is to be given
};

// The PC status byte from a parallel port's status register.
constexpr int pc_status(int raw) { return (raw & 0xF8) ^ 0x48; }
// A USB printer reports only paper-out, select and no-error; the rest count as idle.
constexpr int usb_raw(int raw) { return (raw & 0x38) | 0xC0; }

}  // namespace platform
