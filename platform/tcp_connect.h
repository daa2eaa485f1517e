// A TCP connection to a serial device server, made within a time limit,
// name lookup included, and the failure in the words a user reads.
#pragma once
#include <optional>
#include <string>

#include "platform/line_address.h"

namespace platform {

struct Connection {
    int fd = -1;          // non-blocking, with TCP_NODELAY and keepalive; -1 on failure
    std::string failure;  // "connection refused", "no such host", "timed out" ...
};

// Connects to the first of the host's addresses that answers, within limit_ms.
Connection tcp_connect(const LineAddress& address, int limit_ms);

// The first address the host resolves to with the port, "192.0.2.10:2000" or
// "[2001:db8::5]:2000", looked up within the time given; nullopt when none.
std::optional<std::string> resolved_endpoint(const LineAddress& address, int limit_ms);

// The round trip the system has measured on a connection, in ms (0 unknown).
int measured_round_trip_ms(int fd);

}  // namespace platform
