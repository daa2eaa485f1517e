// A remote line against a scripted server on loopback: what it asks of the
// server on connect, what it makes of the answers, and what goes on the wire.
#include "platform/remote_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/telnet.h"
#include "tests/support/byte_string.h"
#include "tests/support/loopback.h"

namespace {

namespace t = platform::telnet;

using support::bytes;

std::string answer(int command, std::string value) {
    return bytes({255, 250, 44, command}) + value + bytes({255, 240});
}

// The answers of a server that takes the line as asked, or sets its own speed.
std::string server_answers(std::string speed) {
    return bytes({255, 253, 44, 255, 253, 0, 255, 251, 0}) + answer(101, speed) + answer(102, bytes({8})) +
           answer(103, bytes({1})) + answer(104, bytes({1})) + answer(112, bytes({1}));
}
const std::string AT_300 = bytes({0, 0, 1, 44});
const std::string AT_9600 = bytes({0, 0, 0x25, 0x80});

// One connection: says `said` at once, then keeps what it hears for a while.
class ScriptedServer {
public:
    explicit ScriptedServer(std::string said) : listener_(support::bound_loopback_socket(port_)) {
        ::listen(listener_, 1);
        thread_ = std::thread([this, said] {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return;
            const int fd = ::accept(listener_, nullptr, nullptr);
            (void)!::write(fd, said.data(), said.size());
            char buf[512];
            pollfd q{fd, POLLIN, 0};
            // Bounded: it listens until the client closes, or two seconds of nothing.
            while (::poll(&q, 1, 2000) > 0) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                heard_.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }
    ~ScriptedServer() {
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    platform::LineAddress address() const { return {platform::LineAddress::Kind::RFC2217, "127.0.0.1", port_, 0}; }
    // What it heard, once the client has closed.
    const std::string& heard() {
        thread_.join();
        return heard_;
    }

private:
    int port_ = 0;
    int listener_;
    std::string heard_;
    std::thread thread_;
};

TEST(RemoteLineSetUp, AsksForTheLineAndDoublesIacOnTheWire) {
    // A banner before the answers, and bytes after them: none reach the exchange.
    ScriptedServer server("ser2net port 2000\r\n" + server_answers(AT_300) + "late");
    platform::RemoteLine line;
    ASSERT_TRUE(line.open(server.address(), {})) << line.open_failure();
    std::uint8_t got[16];
    EXPECT_EQ(line.read_available(got, sizeof got), 0);
    const std::uint8_t image_bytes[] = {0xFF, 0x0D, 0x00, 0x06};
    EXPECT_EQ(line.write(image_bytes, 1000), 4u);
    line.close();

    const std::string heard = server.heard();
    EXPECT_EQ(heard.find(t::opening()), 0u);
    EXPECT_NE(heard.find(t::line_setup(300, 8, 'N', 1)), std::string::npos);
    EXPECT_NE(heard.find(t::modem_lines_on()), std::string::npos);
    EXPECT_TRUE(heard.ends_with(bytes({0xFF, 0xFF, 0x0D, 0x00, 0x06})));
}

TEST(RemoteLineSetUp, AServerThatSetsAnotherSpeedIsRefused) {
    ScriptedServer server(server_answers(AT_9600));
    platform::RemoteLine line;
    EXPECT_FALSE(line.open(server.address(), {}));
    EXPECT_EQ(line.open_failure(), "the server refuses 300 8N1");
    EXPECT_FALSE(line.is_open());
}

TEST(RemoteLineSetUp, AConnectionNoOneTakesIsRefusedAtOnce) {
    platform::RemoteLine line;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(line.open({platform::LineAddress::Kind::TCP, "127.0.0.1", support::free_loopback_port(), 0}, {}));
    EXPECT_EQ(line.open_failure(), "connection refused");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
