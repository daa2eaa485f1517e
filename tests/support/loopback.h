// Loopback addresses for the tests' own servers and relays.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdint>
#include <stdexcept>

namespace support {

inline sockaddr_in loopback_address(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A socket bound to a port of 127.0.0.1 the system chose; the port into port.
inline int bound_loopback_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback_address(0);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no loopback port");
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A port no one has: the one the system gives a socket bound to port 0.
inline int free_loopback_port() {
    int port = 0;
    ::close(bound_loopback_socket(port));
    return port;
}

}  // namespace support
