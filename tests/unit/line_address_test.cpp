// Network lines as the user names them.
#include "platform/line_address.h"

#include <gtest/gtest.h>

namespace {

using Kind = platform::LineAddress::Kind;

TEST(LineAddress, TheTwoFormsAndTheirHosts) {
    struct Case {
        const char* name;
        Kind kind;
        const char* host;
        int port;
        int latency;
        const char* shown;
    };
    // The square brackets belong to the written form of an IPv6 address: host loses them and
    // shown() puts them back, because the colons of ::1 would otherwise run into the one before
    // the port. Without ?latency= the latency is 0, and shown() leaves out scheme and latency.
    const Case cases[] = {
        {"rfc2217://site-7.example.net:2000", Kind::RFC2217, "site-7.example.net", 2000, 0, "site-7.example.net:2000"},
        {"tcp://192.0.2.10:4001", Kind::TCP, "192.0.2.10", 4001, 0, "192.0.2.10:4001"},
        {"rfc2217://[::1]:7000", Kind::RFC2217, "::1", 7000, 0, "[::1]:7000"},
        {"tcp://[2001:db8::5]:65535?latency=250", Kind::TCP, "2001:db8::5", 65535, 250, "[2001:db8::5]:65535"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(platform::names_remote_line(c.name)) << c.name;
        const auto a = platform::line_address(c.name);
        // A refused name leaves nothing to dereference below, so the test has to stop here.
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->kind, c.kind) << c.name;
        EXPECT_EQ(a->host, c.host) << c.name;
        EXPECT_EQ(a->port, c.port) << c.name;
        EXPECT_EQ(a->latency_ms, c.latency) << c.name;
        EXPECT_EQ(a->shown(), c.shown) << c.name;
    }
}

TEST(LineAddress, MalformedAddressesAreRefused) {
    for (const char* name : {"tcp://host", "tcp://:2000", "tcp://host:0", "tcp://host:65536", "tcp://host:20x",
                             "rfc2217://[::1:2000", "rfc2217://[::1]2000", "rfc2217://::1:2000",
                             "rfc2217://host:2000?latency=5", "tcp://host:2000?latency=", "tcp://host:2000?x=1",
                             "tcp://a b:1", "tcp://$(reboot):1", "tcp://h:-1"}) {
        EXPECT_TRUE(platform::names_remote_line(name)) << name;
        EXPECT_FALSE(platform::line_address(name)) << name;
    }
    // The scheme must match exactly, in lower case and with both slashes.
    for (const char* device : {"/dev/ttyUSB0", "ttyS0", "tcp:/host:1", "TCP://host:1"})
        EXPECT_FALSE(platform::names_remote_line(device)) << device;
}

}  // namespace
