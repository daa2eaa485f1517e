// A print server on a free loopback port that answers IPP as a test tells
// it: as a good one does, or as a broken one fails (silent, taking a request
// and never answering, dropping the connection, asking for a password, or
// never ending its answer). It keeps the documents it was given.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace support {

// Runs an HTTP server on a thread of its own, one connection at a time, with just enough IPP for a
// client to ask about a queue and print to it. serve accepts, converse loops over the requests of
// a connection, read_request splits head from body, and parse_ipp finds the operation and the
// document. The operation, or the path while the body is still unread, picks the Answer out of
// Behaviour. The polls watch stop_ too, so the destructor can end a wait for the client. The
// counters are atomic and jobs_ is under guard_, because the test reads them from another thread.
class FakeIppServer {
public:
    // As the query answer, Silent discards bytes unparsed and counts no request; TakeAndHang reads
    // the request whole and counts it before it hangs.
    enum class Answer { Good, Silent, TakeAndHang, Drop, Unauthorized, Endless };
    struct Behaviour {
        Answer query = Answer::Good;  // to the questions about a queue
        Answer job = Answer::Good;    // to Print-Job
        bool accepting = true;        // what a good answer says of the queue
    };

    explicit FakeIppServer(Behaviour behaviour) : behaviour_(behaviour) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            throw std::runtime_error("no loopback port for the print server");
        port_ = ntohs(at.sin_port);
        // Started last, once the socket listens and port_ is known, so a client may connect as
        // soon as the constructor returns.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeIppServer() {
        // An eventfd takes writes of eight bytes, hence the 64-bit one. The join comes before the
        // closes so that the thread never polls a closed descriptor.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(listen_);
        ::close(stop_);
    }
    FakeIppServer(const FakeIppServer&) = delete;
    FakeIppServer& operator=(const FakeIppServer&) = delete;

    // What CUPS_SERVER names for a client of this server.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> jobs() const {
        const std::scoped_lock lock(guard_);
        return jobs_;
    }
    bool saw_authorization() const { return saw_authorization_; }
    int requests() const { return requests_; }
    std::uint64_t bytes_sent() const { return sent_; }

private:
    static constexpr std::uint16_t PRINT_JOB = 0x0002;
    static constexpr std::size_t REQUEST_LIMIT = 1 << 20;

    struct Request {
        std::string head;  // the HTTP request line and fields
        std::string body;
        std::uint16_t op = 0;
        std::uint32_t id = 0;
        std::string document;  // what follows the IPP attributes
    };

    // Waits for the descriptor or the stop; false on the stop.
    bool wait_for(int fd) const {
        // Nothing reads stop_, so once written it stays readable and each later wait returns false
        // as well. The stop wins when both descriptors are ready.
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        while (::poll(p, 2, -1) < 0) {}
        return (p[1].revents & POLLIN) == 0;
    }

    void serve() {
        while (wait_for(listen_)) {
            const int conn = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            converse(conn);
            ::close(conn);
        }
    }

    // Bytes from the connection until it holds n more than `have`; false at its end or the stop.
    bool fill(int conn, std::string& have, std::size_t n) const {
        char buffer[4096];
        // n is the total size wanted, counting what is already there: callers pass size() + 1 for
        // at least one more byte, and a body that came along with its head needs no read.
        while (have.size() < n) {
            if (!wait_for(conn)) return false;
            const ssize_t got = ::recv(conn, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            have.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Reads until the peer goes or the server stops, answering nothing.
    void hold(int conn) const {
        std::string ignored;
        while (fill(conn, ignored, ignored.size() + 1)) ignored.clear();
    }

    bool send_all(int conn, const std::string& bytes) {
        for (std::size_t at = 0; at < bytes.size();) {
            pollfd p[2] = {{conn, POLLOUT, 0}, {stop_, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return false;
            // Without MSG_NOSIGNAL a client that has closed its end would kill the test with
            // SIGPIPE; with it the send fails and the caller gives up.
            const ssize_t n = ::send(conn, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
            sent_ += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    void converse(int conn) {
        // Kept across the loop, since a read may bring in the start of the next request on the
        // same connection.
        std::string in;
        for (;;) {
            // Decided before a byte is parsed, so a silent query setting silences print jobs too,
            // whatever job says.
            if (behaviour_.query == Answer::Silent) return hold(conn);
            const std::optional<Request> request = read_request(conn, in);
            if (!request) return;
            ++requests_;
            const Answer answer = request->op == PRINT_JOB ? behaviour_.job : behaviour_.query;
            switch (answer) {
            case Answer::Silent:
            case Answer::TakeAndHang: return hold(conn);
            case Answer::Drop:
            case Answer::Unauthorized: return;
            case Answer::Endless: return endless(conn, *request);
            case Answer::Good:
                if (request->op == PRINT_JOB) {
                    // Stored before the answer goes out, so a client that has its answer will find
                    // the document in jobs().
                    const std::scoped_lock lock(guard_);
                    jobs_.push_back(request->document);
                }
                if (!send_all(conn, http_ok(good_answer(*request)))) return;
                break;
            }
        }
    }

    std::optional<Request> read_request(int conn, std::string& in) {
        std::size_t end;
        while ((end = in.find("\r\n\r\n")) == std::string::npos)
            if (in.size() > REQUEST_LIMIT || !fill(conn, in, in.size() + 1)) return std::nullopt;
        Request r;
        // Keeps the line end of the last field and drops the blank line. Each field then follows a
        // newline, which the searches below use to match a name only at the start of a line.
        r.head = in.substr(0, end + 2);
        in.erase(0, end + 4);
        if (r.head.find("\nAuthorization:") != std::string::npos) saw_authorization_ = true;
        // A server that wants a password says so on the request's fields, as
        // cupsd does, before the client sends the rest.
        const Answer answer = r.head.starts_with("POST /printers/") ? behaviour_.job : behaviour_.query;
        // The path had to choose here, as the operation lies in the unread body. hold then
        // swallows the rest, because closing with unread bytes could reset the connection before
        // the client has seen the 401.
        if (answer == Answer::Unauthorized) {
            if (send_all(conn, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\n"
                               "Content-Length: 0\r\n\r\n"))
                hold(conn);
            return std::nullopt;
        }
        if (r.head.find("\nExpect: 100-continue") != std::string::npos && answer != Answer::Silent &&
            !send_all(conn, "HTTP/1.1 100 Continue\r\n\r\n"))
            return std::nullopt;
        const std::size_t field = r.head.find("\nContent-Length: ");
        // 17 is the length of the searched text with its newline and space, so stoul starts at the
        // first digit. Without the field the body is taken as empty.
        const std::size_t length = field == std::string::npos ? 0 : std::stoul(r.head.substr(field + 17));
        if (length > REQUEST_LIMIT || !fill(conn, in, length)) return std::nullopt;
        r.body = in.substr(0, length);
        in.erase(0, length);
        parse_ipp(r);
        return r;
    }

    static void parse_ipp(Request& r) {
        const std::string& b = r.body;
        // Too short for the fixed header: op stays 0, and the request is answered as a query.
        if (b.size() < 8) return;
        r.op = static_cast<std::uint16_t>(byte(b, 2) << 8 | byte(b, 3));
        r.id = static_cast<std::uint32_t>(byte(b, 4) << 24 | byte(b, 5) << 16 | byte(b, 6) << 8 | byte(b, 7));
        std::size_t at = 8;
        while (at < b.size()) {
            const int tag = byte(b, at++);
            if (tag == 0x03) break;  // end of attributes: the document follows
            // Tags below 0x10 open a group and carry no name or value.
            if (tag < 0x10) continue;
            if (at + 2 > b.size()) return;
            // Skips the name, then the value, each behind a two-byte length. With
            // attributes-charset (18) and utf-8 (5) first, the tag is at 8, at goes from 9 to 29
            // to 36, and 36 is the next tag.
            at += 2 + (byte(b, at) << 8 | byte(b, at + 1));
            if (at + 2 > b.size()) return;
            at += 2 + (byte(b, at) << 8 | byte(b, at + 1));
        }
        // A last value length may point past the end, where substr would throw.
        r.document = at <= b.size() ? b.substr(at) : "";
    }
    // Through unsigned char, so that 0x80 and above do not turn negative and spoil the shifts.
    static int byte(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

    static std::string u16(int v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
    static std::string u32(std::uint32_t v) { return u16(static_cast<int>(v >> 16)) + u16(static_cast<int>(v & 0xFFFF)); }
    static std::string attribute(int tag, const std::string& name, const std::string& value) {
        return std::string(1, static_cast<char>(tag)) + u16(static_cast<int>(name.size())) + name +
               u16(static_cast<int>(value.size())) + value;
    }
    static std::string head_of(const Request& r) {
        // Version 2.0, status 0 for success, then the request's own id, by which the client
        // matches the answer.
        return u16(0x0200) + u16(0) + u32(r.id) + "\x01" + attribute(0x47, "attributes-charset", "utf-8") +
               attribute(0x48, "attributes-natural-language", "en");
    }
    std::string good_answer(const Request& r) const {
        std::string out = head_of(r);
        if (r.op == PRINT_JOB) {
            // converse has already counted this request, so the id is at least 1: a job sent after
            // one query gets 2.
            out += "\x02" + attribute(0x21, "job-id", u32(static_cast<std::uint32_t>(requests_.load()))) +
                   attribute(0x23, "job-state", u32(3));
        } else {
            out += "\x04" + attribute(0x42, "printer-name", "fake") + attribute(0x23, "printer-state", u32(3)) +
                   attribute(0x22, "printer-is-accepting-jobs", std::string(1, behaviour_.accepting ? 1 : 0));
        }
        return out + "\x03";
    }
    static std::string http_ok(const std::string& ipp) {
        // The length tells the client where the answer ends, so the connection can stay open for
        // its next request.
        return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(ipp.size()) +
               "\r\n\r\n" + ipp;
    }

    // A good beginning, then attributes without end, until the peer stops reading.
    void endless(int conn, const Request& r) {
        // With no Content-Length and Connection: close, only the closing ends the body, so the
        // client cannot tell that it is endless.
        if (!send_all(conn, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nConnection: close\r\n\r\n" + head_of(r) + "\x04"))
            return;
        const std::string more = attribute(0x41, "printer-info", std::string(4000, 'x'));
        while (send_all(conn, more)) {}
    }

    // Not changed after the thread starts, so it is read without the lock.
    Behaviour behaviour_;
    int listen_ = -1;
    int stop_ = ::eventfd(0, EFD_CLOEXEC);
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex guard_;
    std::vector<std::string> jobs_;
    std::atomic<bool> saw_authorization_{false};
    std::atomic<int> requests_{0};
    std::atomic<std::uint64_t> sent_{0};
};

}  // namespace support
