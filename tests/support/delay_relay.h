// A TCP relay on loopback that holds every byte for a set time each way, as
// a slow or jittery network does, and never reorders: a byte leaves no
// earlier than the one before it. One connection at a time, each relayed to
// a fresh connection to the target; it runs on a thread of its own.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/loopback.h"

namespace support {

class DelayRelay {
public:
    // delay_ms each way; with jitter_ms each piece is held delay_ms plus or
    // minus up to jitter_ms, still in order.
    DelayRelay(int target_port, int delay_ms, int jitter_ms = 0)
        : target_(target_port), delay_(delay_ms), jitter_(jitter_ms), listener_(listen_any()) {
        if (::pipe(stop_) != 0 || ::pipe(drop_) != 0) throw std::runtime_error("relay: no pipe");
        thread_ = std::thread([this] { run(); });
    }
    ~DelayRelay() {
        const char c = 0;
        (void)!::write(stop_[1], &c, 1);
        thread_.join();
        ::close(listener_);
        for (const int fd : {stop_[0], stop_[1], drop_[0], drop_[1]}) ::close(fd);
    }
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    int port() const { return port_; }
    // Ends the connection being relayed, as a network that drops it; the next is taken.
    void drop() {
        const char c = 0;
        (void)!::write(drop_[1], &c, 1);
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Piece {
        Clock::time_point due;
        std::string bytes;
    };
    struct Way {
        int from = -1, to = -1;
        std::deque<Piece> held;
        Clock::time_point last{};
    };

    int listen_any() {
        const int fd = bound_loopback_socket(port_);
        if (::listen(fd, 4) != 0) throw std::runtime_error("relay: cannot listen");
        return fd;
    }

    int connect_target() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopback_address(target_);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    Clock::time_point due_from(Way& w, Clock::time_point now) {
        std::uniform_int_distribution<int> spread(-jitter_, jitter_);
        const auto due = std::max(w.last, now + std::chrono::milliseconds(delay_ + (jitter_ ? spread(random_) : 0)));
        w.last = due;
        return due;
    }

    // Relays one connection until either end closes or the relay stops; false on stop.
    bool relay(int client) {
        const int server = connect_target();
        if (server < 0) return true;
        Way ways[2] = {{client, server, {}, {}}, {server, client, {}, {}}};
        bool open = true, stopping = false;
        while (open && !stopping) {
            auto now = Clock::now();
            int wait_ms = -1;
            for (Way& w : ways) {
                while (!w.held.empty() && w.held.front().due <= now) {
                    (void)!::write(w.to, w.held.front().bytes.data(), w.held.front().bytes.size());
                    w.held.pop_front();
                }
                if (!w.held.empty()) {
                    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(w.held.front().due - now).count();
                    wait_ms = wait_ms < 0 ? static_cast<int>(ms) : std::min(wait_ms, static_cast<int>(ms));
                }
            }
            pollfd p[4] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}, {drop_[0], POLLIN, 0}};
            if (::poll(p, 4, wait_ms) < 0) continue;
            stopping = p[2].revents != 0;
            if (p[3].revents) {
                char c;
                (void)!::read(drop_[0], &c, 1);
                break;
            }
            now = Clock::now();
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[4096];
                const ssize_t n = ::read(ways[i].from, buf, sizeof buf);
                if (n <= 0) open = false;
                else ways[i].held.push_back({due_from(ways[i], now), std::string(buf, static_cast<std::size_t>(n))});
            }
        }
        ::close(server);
        return !stopping;
    }

    void run() {
        for (;;) {
            pollfd p[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const bool go_on = relay(client);
            ::close(client);
            if (!go_on) return;
        }
    }

    int target_;
    int delay_;
    int jitter_;
    int port_ = 0;
    int listener_;
    int stop_[2] = {-1, -1};
    int drop_[2] = {-1, -1};
    std::mt19937 random_{610};
    std::thread thread_;
};

}  // namespace support
