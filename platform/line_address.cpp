/*
 * Turns a line's name into host, port and, for the TCP form, a round-trip delay, or into nothing
 * when a part is malformed. The scheme is taken off first, then any latency suffix, then the host
 * is split from the port; each piece must pass its own check before the address is returned.
 * Everything works on the text alone: no host is looked up and no connection made.
 */
#include "platform/line_address.h"

#include <charconv>

namespace platform {
namespace {

constexpr std::string_view RFC2217 = "rfc2217://";
constexpr std::string_view TCP = "tcp://";
constexpr std::string_view LATENCY = "?latency=";
// A round trip longer than this is no line anyone programs a repeater over.
constexpr int LATENCY_LIMIT_MS = 60'000;

std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end check refuses "80x"; a
    // value too big for int comes back in ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool host_name_ok(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Looks at the characters only, not at how the groups are arranged.
bool ipv6_ok(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                        c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string LineAddress::shown() const {
    // The host is kept without brackets, so a colon in it means they must be put back to set the
    // port apart.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool names_remote_line(std::string_view name) { return name.starts_with(RFC2217) || name.starts_with(TCP); }

std::optional<LineAddress> line_address(std::string_view name) {
    LineAddress a;
    if (name.starts_with(RFC2217)) {
        name.remove_prefix(RFC2217.size());
    } else if (name.starts_with(TCP)) {
        a.kind = LineAddress::Kind::TCP;
        name.remove_prefix(TCP.size());
        // Cut off before the port is read, since number() accepts no trailing text:
        // "box:4000?latency=40" leaves "box:4000" and 40 ms.
        if (const auto q = name.find('?'); q != std::string_view::npos) {
            if (!name.substr(q).starts_with(LATENCY)) return std::nullopt;
            const auto ms = number(name.substr(q + LATENCY.size()), 0, LATENCY_LIMIT_MS);
            if (!ms) return std::nullopt;
            a.latency_ms = *ms;
            name = name.substr(0, q);
        }
    } else {
        return std::nullopt;
    }
    std::string_view port;
    if (name.starts_with('[')) {
        const auto close = name.find(']');
        // With "]" last, substr gives an empty view, which is refused too; so close + 2 below
        // never passes the end.
        if (close == std::string_view::npos || name.substr(close + 1, 1) != ":") return std::nullopt;
        a.host = std::string(name.substr(1, close - 1));
        if (!ipv6_ok(a.host)) return std::nullopt;
        port = name.substr(close + 2);
    } else {
        // An IPv6 host without brackets keeps its earlier colons, which host_name_ok refuses.
        const auto colon = name.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        a.host = std::string(name.substr(0, colon));
        if (!host_name_ok(a.host)) return std::nullopt;
        port = name.substr(colon + 1);
    }
    const auto p = number(port, 1, 65535);
    if (!p) return std::nullopt;
    a.port = *p;
    return a;
}

}  // namespace platform
