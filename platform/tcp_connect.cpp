/*
 * Opens a TCP connection by host name, with a single monotonic deadline covering the lookup and
 * the attempts on its addresses. resolve runs the lookup asynchronously and hands over an address
 * list that its caller must release with freeaddrinfo; tcp_connect then tries the addresses in
 * turn through connect_within. Errors travel as numbers, getaddrinfo codes from the lookup and
 * errno values from the sockets, and become words only when tcp_connect returns.
 */
#include "platform/tcp_connect.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/files.h"
#include "platform/system_clock.h"

namespace platform {
namespace {

std::string connect_reason(int error) {
    switch (error) {
    case ECONNREFUSED: return "connection refused";
    case ETIMEDOUT: return "timed out";
    case EHOSTUNREACH: return "no route to host";
    case ENETUNREACH: return "network unreachable";
    default: return error_text(error);
    }
}

std::string lookup_reason(int code) {
    switch (code) {
    case EAI_NONAME:
    case EAI_NODATA: return "no such host";
    // resolve also returns this code when its own deadline passes.
    case EAI_AGAIN: return "timed out";
    default: return gai_strerror(code);
    }
}

// The address list of host, looked up within the deadline. A lookup that
// takes longer is left to finish on its own; its request then stays behind.
int resolve(const LineAddress& address, std::int64_t deadline_ms, addrinfo** found) {
    // Names, hints and request share one heap block because the lookup works on them through
    // pointers, possibly after resolve has returned.
    struct Lookup {
        std::string host, port;
        addrinfo hints{};
        gaicb request{};
    };
    auto lookup = std::make_unique<Lookup>();
    lookup->host = address.host;
    lookup->port = std::to_string(address.port);
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->request};
    if (const int r = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); r != 0) return r;
    for (;;) {
        const int state = gai_error(&lookup->request);
        if (state != EAI_INPROGRESS) {
            *found = lookup->request.ar_result;
            return state;
        }
        const std::int64_t left = deadline_ms - monotonic_now_ms();
        if (left <= 0) {
            // A request that will not cancel may still be in use by the lookup, so its block is
            // given up rather than freed under it.
            if (gai_cancel(&lookup->request) != EAI_CANCELED) lookup.release();
            return EAI_AGAIN;
        }
        // 2500 ms left becomes 2 s and 500,000,000 ns.
        const timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1'000'000};
        const gaicb* waiting[] = {&lookup->request};
        // The result is not needed: whether the answer, the time or a signal ended the wait, the
        // loop asks the state and the clock again.
        gai_suspend(waiting, 1, &wait);
    }
}

// A non-blocking connect to one address, within the deadline; 0 or errno.
int connect_within(int fd, const addrinfo& a, std::int64_t deadline_ms) {
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    for (;;) {
        const std::int64_t left = deadline_ms - monotonic_now_ms();
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) continue;
        // Writable only means that the attempt has ended; SO_ERROR tells how, with 0 for
        // connected.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        return error;
    }
}

}  // namespace

std::optional<std::string> resolved_endpoint(const LineAddress& address, int limit_ms) {
    addrinfo* list = nullptr;
    if (resolve(address, monotonic_now_ms() + limit_ms, &list) != 0 || !list) return std::nullopt;
    char host[NI_MAXHOST];
    const bool named = getnameinfo(list->ai_addr, list->ai_addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0;
    // Read before freeaddrinfo, which takes the list's memory with it.
    const bool v6 = list->ai_family == AF_INET6;
    freeaddrinfo(list);
    if (!named) return std::nullopt;
    return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(address.port);
}

Connection tcp_connect(const LineAddress& address, int limit_ms) {
    const std::int64_t deadline = monotonic_now_ms() + limit_ms;
    addrinfo* list = nullptr;
    if (const int r = resolve(address, deadline, &list); r != 0) return {-1, lookup_reason(r)};
    // Stands if the list holds no address to try.
    int error = EADDRNOTAVAIL;
    int connected = -1;
    // The last failure is the one reported: a refusal followed by an unreachable network reads
    // "network unreachable". A silent address can use up the whole limit, which leaves the later
    // ones only a connect that succeeds at once.
    for (const addrinfo* a = list; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = connect_within(fd, *a, deadline);
        if (error == 0) connected = fd;
        else ::close(fd);
    }
    freeaddrinfo(list);
    if (connected < 0) return {-1, connect_reason(error)};
    // Each byte of the exchange goes at once, and a server gone silent is
    // found out within a minute or so on an idle connection (the system's
    // own keepalive waits two hours).
    const int on = 1, idle_s = 30, interval_s = 10, probes = 3;
    ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(connected, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
    ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
    ::setsockopt(connected, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    return {connected, {}};
}

int measured_round_trip_ms(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return 0;
    // The kernel counts in microseconds. Rounding up turns 200 into 1 ms, so a short measured trip
    // does not read as unknown.
    return static_cast<int>((info.tcpi_rtt + 999) / 1000);
}

}  // namespace platform
