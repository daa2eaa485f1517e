// A private ser2net serving one device on a free loopback port: its own
// configuration in a directory of the test's, started in the foreground, ready
// once the port listens (read from /proc/net/tcp, never probed by connecting),
// stopped by its pid when the object goes. Never the machine's own service.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/child.h"

namespace support {

class Ser2net {
public:
    // The binary, where it is installed; empty when it is not.
    static std::string program() {
        for (const char* p : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"})
            if (::access(p, X_OK) == 0) return p;
        return {};
    }

    // Serves device with line settings such as "9600n81"; telnet with RFC 2217
    // when rfc2217, raw TCP otherwise.
    Ser2net(const std::filesystem::path& dir, const std::string& device, bool rfc2217, const std::string& line)
        : port_(free_port()) {
        const auto config = dir / ("ser2net-" + std::to_string(port_) + ".yaml");
        const auto pid_file = dir / ("ser2net-" + std::to_string(port_) + ".pid");
        std::ofstream(config) << "connection: &repeater\n"
                              << "    accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1,"
                              << port_ << "\n"
                              << "    enable: on\n"
                              << "    connector: serialdev," << device << "," << line << ",local\n"
                              << "    options:\n"
                              << "      kickolduser: false\n"
                              << "      max-connections: 1\n";
        child_ = std::make_unique<Child>(command(program(), {"-d", "-u", "-c", config.string(), "-P", pid_file.string()}));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!listening(port_)) {
            if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("ser2net does not listen");
            if (child_->wait_exit(20)) throw std::runtime_error("ser2net ended at start");
        }
    }

    int port() const { return port_; }
    void stop() { child_.reset(); }

    // A port no one has: the one the system gives a socket bound to port 0.
    static int free_port() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) throw std::runtime_error("no free port");
        return ntohs(a.sin_port);
    }

private:
    // A socket listens on 127.0.0.1:port (state 0A in the kernel's table).
    static bool listening(int port) {
        std::ifstream table("/proc/net/tcp");
        char want[32];
        std::snprintf(want, sizeof want, "0100007F:%04X", port);
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local == want && state == "0A") return true;
        }
        return false;
    }

    int port_;
    std::unique_ptr<Child> child_;
};

}  // namespace support
