// The serial port operations the transfer uses, on one port at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/serial_trace.h"
#include "platform/remote_line.h"
#include "platform/serial_device.h"

namespace platform {
class Machine;
}

namespace core {

class SerialPort {
public:
    static constexpr int BAD_ARGUMENT = -1;  // results of TP_OPEN
    static constexpr int NO_PORT = -2;

    // With a machine, waits run through its event pump on its clock, so the
    // screen and the clock keep going; without one, plain polls on the
    // monotonic clock.
    explicit SerialPort(platform::Machine* machine = nullptr) : machine_(machine) {}

    // 0 on success, BAD_ARGUMENT for line settings out of range (nothing is
    // touched), NO_PORT when the port or its device cannot be had. Closes the
    // port opened before, also when it is the same one. The buffer sizes are
    // taken and left unused: the device's own queues hold what the line carries.
    int TP_OPEN(int port, std::string_view receive_size, std::string_view transmit_size, int baud,
                int data_bits, std::string_view parity, int stop_bits);
    // TP_OPEN on a device named by its path rather than by $QBT610_COMn; the
    // port number is then only the name the other operations are called with.
    int open_device(int port, const std::string& path, int baud, int data_bits, std::string_view parity,
                    int stop_bits);
    // The system's error number of the last open that failed on the device.
    int open_error() const { return open_error_; }
    // Why the last open failed, with the device or HOST:PORT it named.
    std::string open_failure() const;
    // Traces into path from now on (see SerialTrace), whatever QBT610_TRACE says.
    bool start_trace(const std::string& path) { return trace_.start(path); }
    void TP_CLEAROU(int port);
    // Queues the bytes, waiting at most timeout_s for room; the count queued.
    int TP_SEND(int port, std::string_view bytes, int timeout_s);
    // Until the transmitter is idle: the kernel queue empty and the line time
    // of everything sent gone by; never longer than that time plus a second.
    void TP_FLUSH(int port);
    // Discards what came in before the last byte sent left the line (our own
    // echo, noise). What can only have come in after it, on a program woken
    // late before it read anything, is the answer: it stays, less our own
    // echo, for TP_RECV.
    void TP_CLEARIN(int port);
    // At most count bytes: returns as soon as they are there, or when
    // timeout_s (in ticks) has passed since the call began, or on a hang-up.
    std::string TP_RECV(int port, int count, int timeout_s);

    bool is_open(int port) const { return port == port_ && line_->is_open(); }

    // A line at a remote site keeps no timing a local one has: before a
    // request it waits until the line is quiet, so that a late answer to an
    // earlier exchange is never this one's, and connects again when the
    // connection was lost. On a local line it returns at once.
    void before_request(int port);
    // The connection of a remote line dropped during the last exchange.
    bool connection_lost() const { return remote() && remote_line_.lost(); }
    // The device opened last, by its path.
    const std::string& device_path() const { return path_; }
    // A line of what the port's user did, in the trace when one is kept.
    void note(std::string_view text) { trace_.note(text); }

    // The port's clock: the machine's, else the monotonic one.
    std::int64_t now_ms() const;
    // Waits ms on that clock, the machine's pump running.
    void pause(int ms) { wait_until(now_ms() + ms, false); }

private:
    // Waits until deadline or, with for_input, until input or a hang-up.
    void wait_until(std::int64_t deadline, bool for_input);

    std::string drain_input();
    // Remote lines: the round trip the time-outs allow, capped so that a dead
    // line still fails within seconds.
    std::int64_t round_trip_allowance() const;
    // Remote lines: bytes heard, less the echoes still due of what was sent.
    enum class Heard { READ, AFTER_CUT, DROPPED };
    std::string heard(std::string_view bytes, Heard how);
    void clear_remote_input();
    // Remote lines: drops what comes until nothing has come for a while, or the connection is lost.
    void wait_until_quiet();
    bool remote() const { return line_ == &remote_line_; }

    platform::Machine* machine_;
    platform::SerialDevice device_;
    platform::RemoteLine remote_line_;
    platform::Line* line_ = &device_;  // the one of the two the last open named
    std::string path_;  // as the last open named it
    SerialTrace trace_;  // on from the first open when QBT610_TRACE names a file
    int port_ = 0;
    int open_error_ = 0;
    std::int64_t line_idle_ms_ = 0;  // when the last byte sent will have left the line
    std::string sent_;               // since the last clear or read: what an echo would repeat
    std::string held_;               // input a clear kept, read first

    // An echoing cable on a remote line is told by the echo of the request;
    // from then on each byte sent comes back once, and is skipped by count.
    enum class Echo { UNKNOWN, YES, NO };
    Echo echo_ = Echo::UNKNOWN;
    std::string echo_due_;             // sent, its echo not yet come
    std::int64_t last_heard_ms_ = 0;   // when a byte last came in
    bool answer_may_follow_ = false;   // sent since the line was last found quiet
    std::int64_t late_until_ms_ = 0;   // an answer that did not come in time may come until then
};

// Ticks of 1/18.2 s in a time-out of whole seconds.
constexpr int timeout_ticks(int seconds) { return (seconds * 1193182 + 32768) / 65536; }

}  // namespace core
