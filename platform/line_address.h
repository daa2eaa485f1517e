// A serial line named as a place on the network: rfc2217://HOST:PORT (a
// serial device server speaking the telnet COM-PORT-OPTION) or
// tcp://HOST:PORT (raw TCP to a port the server already runs at 300 8N1).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct LineAddress {
    enum class Kind { RFC2217, TCP };
    Kind kind = Kind::RFC2217;
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    int port = 0;
    // tcp:// only: ?latency=MS, the round trip to the server's line when the
    // connection cannot measure it (a relay or tunnel between).
    int latency_ms = 0;

    // HOST:PORT as the user wrote it, brackets included.
    std::string shown() const;
};

// Whether the name is meant as a network line (it has one of the two schemes).
bool names_remote_line(std::string_view name);
// The address a network line names; nullopt when it is malformed.
std::optional<LineAddress> line_address(std::string_view name);

}  // namespace platform
