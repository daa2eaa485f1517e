// A serial line at a remote site, through a serial device server: a TCP
// connection, with the telnet COM-PORT-OPTION on rfc2217:// lines. It offers
// what a local serial device offers, on a socket the event pump polls.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/line.h"
#include "platform/line_address.h"
#include "platform/telnet.h"

namespace platform {

class RemoteLine final : public Line {
public:
    RemoteLine() = default;
    ~RemoteLine() override;
    RemoteLine(const RemoteLine&) = delete;
    RemoteLine& operator=(const RemoteLine&) = delete;

    // Connects within a few seconds, name lookup included, and on an
    // rfc2217:// line sets the server's line to the settings, waiting once for
    // its answers. Closes the connection made before. On failure
    // open_failure() says why in the system's words.
    bool open(const LineAddress& address, const LineSettings& settings);
    // Connects again to the address of the last open, as it did; the line
    // stays lost when it cannot.
    bool reopen();
    const std::string& open_failure() const { return failure_; }
    // The connection was open and has gone: the server or the network dropped it.
    bool lost() const { return lost_; }
    const LineAddress& address() const { return address_; }

    void close() override;
    bool is_open() const override { return fd_ >= 0 && !lost_; }
    int fd() const override { return fd_; }
    const LineSettings& settings() const override { return settings_; }

    // The server's buffers are purged with PURGE-DATA; a raw line has no way to.
    void discard_output() override;
    // Drops what has come, and on an rfc2217:// line has the server purge
    // what it still holds. Its answer marks where the stream was cut there:
    // bytes before it may still be answers (the purge can reach the server
    // late), but an echo after it may have lost its first part in the purge.
    void discard_input() override;
    std::size_t write(std::span<const std::uint8_t> bytes, int timeout_ms) override;
    // No drain exists over the network: the line-time model paces the flush.
    int output_queued() const override { return 0; }
    int read_available(std::uint8_t* out, std::size_t max) override;
    void wait_readable(int timeout_ms) const override;
    int round_trip_ms() const override;
    // The line's bytes the discards dropped since the last call, oldest first:
    // an echo that went there still counts as come.
    std::string take_dropped();
    // Whether the bytes of the last read came after the server's answer to a
    // purge; once.
    bool take_cut();

private:
    bool telnet() const { return address_.kind == LineAddress::Kind::RFC2217; }
    bool fail(const std::string& why);
    bool connect_socket();
    bool set_up_line();
    // Takes in what the socket holds without waiting: the line's bytes into
    // data_, the server's answers noted, negotiation answered.
    void take_in();
    void note(const telnet::Answer& answer, std::int64_t now_us);
    bool send_raw(std::string_view bytes, std::int64_t deadline_ms);
    void sample_round_trip(std::int64_t us);

    int fd_ = -1;
    bool lost_ = false;
    LineAddress address_;
    LineSettings settings_{};
    std::string failure_;
    telnet::Decoder decoder_;
    std::string data_;     // the line's bytes taken in and not yet read
    std::string dropped_;  // and those dropped, for take_dropped()
    std::optional<std::size_t> cut_at_;  // where in data_ the server's purge answered
    bool cut_passed_ = false;

    // The answers to the line settings, as they come at set-up.
    std::array<bool, 5> set_answered_{};
    std::array<std::uint32_t, 5> set_value_{};
    bool purge_answers_ = false;       // the server answered a PURGE-DATA at set-up
    std::int64_t cut_sent_us_ = -1;    // a purge of received bytes awaits its answer
    std::int64_t command_sent_us_ = 0; // when the last timed command went
    std::array<int, 8> samples_{};     // recent round trips, ms
    std::size_t sample_count_ = 0;
};

}  // namespace platform
