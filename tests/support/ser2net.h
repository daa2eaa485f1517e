// A private ser2net serving one device on a free loopback port: its own
// configuration in a directory of the test's, started in the foreground, ready
// once the port listens (read from /proc/net/tcp, never probed by connecting),
// stopped by its pid when the object goes. Never the machine's own service.
#pragma once
#include <unistd.h>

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
#include <vector>

#include "tests/support/child.h"
#include "tests/support/loopback.h"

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
        : Ser2net(dir, std::vector<std::string>{device}, rfc2217, line) {}
    // Serves each device on a port of its own, all from one process.
    Ser2net(const std::filesystem::path& dir, const std::vector<std::string>& devices, bool rfc2217,
            const std::string& line) {
        for (std::size_t i = 0; i < devices.size(); ++i) ports_.push_back(free_loopback_port());
        const std::string stem = "ser2net-" + std::to_string(ports_.front());
        const auto config = dir / (stem + ".yaml");
        const auto pid_file = dir / (stem + ".pid");
        std::ofstream out(config);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            out << "connection: &line" << i << "\n"
                << "    accepter: " << (rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << "127.0.0.1," << ports_[i]
                << "\n"
                << "    enable: on\n"
                << "    connector: serialdev," << devices[i] << "," << line << ",local\n"
                << "    options:\n"
                << "      kickolduser: false\n"
                << "      max-connections: 1\n";
        }
        out.close();
        child_ = std::make_unique<Child>(command(program(), {"-d", "-u", "-c", config.string(), "-P", pid_file.string()}));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (const int port : ports_) {
            while (!listening(port)) {
                if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("ser2net does not listen");
                if (child_->wait_exit(20)) throw std::runtime_error("ser2net ended at start");
            }
        }
    }

    int port(std::size_t i = 0) const { return ports_.at(i); }
    void stop() { child_.reset(); }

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

    std::vector<int> ports_;
    std::unique_ptr<Child> child_;
};

}  // namespace support
