#include "platform/cups_queue.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/bounded_work.h"

namespace platform {

namespace {

constexpr std::string_view PREFIX = "cups:";
constexpr int STOPPED = 5;  // printer-state of a disabled queue
// The most any call to the server may take, from the connection to the last
// byte of the answer.
constexpr std::int64_t CALL_LIMIT_MS = 5'000;
// How often a wait for the server looks whether it is to stop. A stop also
// shuts the socket, which ends any wait at once, so the slice can be long
// enough that a server slowed by a busy machine is still waited for.
constexpr double WAIT_SLICE_S = 1.0;
// Far more than a queue's state or a job's receipt; a server that goes on
// past it is not answering.
constexpr std::size_t ANSWER_LIMIT = 64 * 1024;
// Interim answers ("100 Continue") a server may send before its real one.
constexpr int INTERIM_LIMIT = 8;
// Names a queue can have; the rest could not travel in its address as they are.
constexpr std::string_view NOT_IN_NAMES = " /\\?#%'\"";

// libcups and the thirty libraries behind it are loaded only when a report
// goes to a queue: linked in, they cost every start-up of the program 5 ms
// and 4 MB. Without libcups no queue is ready.
struct Cups {
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpClose) close = nullptr;
    decltype(&::httpGetFd) fd = nullptr;
    decltype(&::httpSetTimeout) set_timeout = nullptr;
    decltype(&::httpUpdate) update = nullptr;
    decltype(&::httpRead2) read = nullptr;
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsUser) user = nullptr;
    decltype(&::cupsSetPasswordCB2) set_password_cb = nullptr;
    decltype(&::cupsSendRequest) send_request = nullptr;
    decltype(&::cupsWriteRequestData) write_request_data = nullptr;
    decltype(&::ippNewRequest) new_request = nullptr;
    decltype(&::ippNew) new_ipp = nullptr;
    decltype(&::ippDelete) delete_ipp = nullptr;
    decltype(&::ippLength) length = nullptr;
    decltype(&::ippAddString) add_string = nullptr;
    decltype(&::ippAddStrings) add_strings = nullptr;
    decltype(&::ippReadIO) read_io = nullptr;
    decltype(&::ippGetStatusCode) status_code = nullptr;
    decltype(&::ippFindAttribute) find = nullptr;
    decltype(&::ippGetInteger) integer = nullptr;
    decltype(&::ippGetBoolean) boolean = nullptr;
    decltype(&::ippGetString) string = nullptr;
};

template <class F>
bool take(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

const Cups* cups() {
    // Kept to the very end: a call left running past its limit may still use it while the program exits.
    static const Cups* const loaded = [] {
        void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return static_cast<Cups*>(nullptr);
        auto c = std::make_unique<Cups>();
        const bool all =
            take(library, "httpConnect2", c->connect) && take(library, "httpClose", c->close) &&
            take(library, "httpGetFd", c->fd) && take(library, "httpSetTimeout", c->set_timeout) &&
            take(library, "httpUpdate", c->update) && take(library, "httpRead2", c->read) &&
            take(library, "cupsServer", c->server) && take(library, "ippPort", c->port) &&
            take(library, "cupsEncryption", c->encryption) && take(library, "cupsUser", c->user) &&
            take(library, "cupsSetPasswordCB2", c->set_password_cb) &&
            take(library, "cupsSendRequest", c->send_request) &&
            take(library, "cupsWriteRequestData", c->write_request_data) &&
            take(library, "ippNewRequest", c->new_request) && take(library, "ippNew", c->new_ipp) &&
            take(library, "ippDelete", c->delete_ipp) && take(library, "ippLength", c->length) &&
            take(library, "ippAddString", c->add_string) && take(library, "ippAddStrings", c->add_strings) &&
            take(library, "ippReadIO", c->read_io) && take(library, "ippGetStatusCode", c->status_code) &&
            take(library, "ippFindAttribute", c->find) && take(library, "ippGetInteger", c->integer) &&
            take(library, "ippGetBoolean", c->boolean) && take(library, "ippGetString", c->string);
        return all ? c.release() : nullptr;
    }();
    return loaded;
}

struct IppFree {
    void operator()(ipp_t* ipp) const { cups()->delete_ipp(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// A queue that asks for a password is not ready: libcups would otherwise ask
// on the terminal, over the screen, and send the answer in the clear.
const char* decline_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int keep_waiting(http_t*, void* stop) { return static_cast<const StopSignal*>(stop)->asked() ? 0 : 1; }

// Reads what the answer's parser asks for, exactly, within the answer's limit.
struct Reader {
    const Cups& c;
    http_t* http;
    const StopSignal& stop;
    std::size_t left = ANSWER_LIMIT;
};

ssize_t read_bounded(void* context, ipp_uchar_t* buffer, std::size_t bytes) {
    Reader& r = *static_cast<Reader*>(context);
    if (bytes > r.left) return -1;
    for (std::size_t got = 0; got < bytes;) {
        if (r.stop.asked()) return -1;
        const ssize_t n = r.c.read(r.http, reinterpret_cast<char*>(buffer) + got, bytes - got);
        if (n <= 0) return -1;
        got += static_cast<std::size_t>(n);
    }
    r.left -= bytes;
    return static_cast<ssize_t>(bytes);
}

// One connection to the server for one request; a stop shuts its socket, so
// that no call of libcups on it waits on.
class Connection {
public:
    Connection(const Cups& c, StopSignal& stop) : c_(c), stop_(stop) {
        http_ = c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1, CALL_LIMIT_MS, nullptr);
        if (http_ == nullptr) return;
        c.set_timeout(http_, WAIT_SLICE_S, keep_waiting, &stop_);
        stop_.set_breaker([this] { ::shutdown(c_.fd(http_), SHUT_RDWR); });
    }
    ~Connection() {
        stop_.clear_breaker();
        if (http_ != nullptr) c_.close(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The server's answer to the request with the document after it: none
    // unless it came whole, within the limit, and says the request succeeded.
    Ipp exchange(const Ipp& request, const std::string& resource, std::string_view document) {
        if (http_ == nullptr || !request) return {};
        http_status_t status = c_.send_request(http_, request.get(), resource.c_str(), c_.length(request.get()) + document.size());
        if (status == HTTP_STATUS_CONTINUE && !document.empty())
            status = c_.write_request_data(http_, document.data(), document.size());
        for (int interim = 0; status == HTTP_STATUS_CONTINUE && interim < INTERIM_LIMIT && !stop_.asked(); ++interim)
            status = c_.update(http_);
        if (status != HTTP_STATUS_OK) return {};
        Ipp answer(c_.new_ipp());
        Reader reader{c_, http_, stop_};
        if (!answer || c_.read_io(&reader, read_bounded, 1, nullptr, answer.get()) != IPP_STATE_DATA) return {};
        if (c_.status_code(answer.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return {};
        return answer;
    }

private:
    const Cups& c_;
    StopSignal& stop_;
    http_t* http_ = nullptr;
};

bool plain_name(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || NOT_IN_NAMES.find(ch) != std::string_view::npos;
    });
}

// A request about or to the queue, from this program's user.
Ipp request_for(const Cups& c, ipp_op_t op, const std::string& queue) {
    Ipp request(c.new_request(op));
    if (!request) return request;
    if (!queue.empty()) {
        const std::string uri = "ipp://localhost/printers/" + queue;
        c.add_string(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    }
    c.add_string(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.user());
    return request;
}

struct QueueState {
    std::string name;
    bool ready = false;
};

// The queue's name and whether it takes jobs; the empty name asks for the default destination.
std::optional<QueueState> queue_state(const Cups& c, StopSignal& stop, const std::string& queue) {
    if (!queue.empty() && !plain_name(queue)) return std::nullopt;
    const Ipp request = request_for(c, queue.empty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    static const char* const asked[] = {"printer-name", "printer-state", "printer-is-accepting-jobs"};
    if (request) c.add_strings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, asked);
    const Ipp answer = Connection(c, stop).exchange(request, "/", {});
    if (!answer) return std::nullopt;
    QueueState state{queue};
    if (queue.empty()) {
        const char* name = c.string(c.find(answer.get(), "printer-name", IPP_TAG_NAME), 0, nullptr);
        state.name = name != nullptr ? name : "";
        if (!plain_name(state.name)) return std::nullopt;
    }
    // A state or acceptance not given reads as not ready.
    state.ready = c.integer(c.find(answer.get(), "printer-state", IPP_TAG_ENUM), 0) != STOPPED &&
                  c.boolean(c.find(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN), 0) != 0;
    return state;
}

// The job is printed once the server answers with the job it made of it.
bool print_job(const Cups& c, StopSignal& stop, const std::string& queue, const std::string& title, const std::string& text) {
    const std::optional<QueueState> state = queue.empty() ? queue_state(c, stop, queue) : QueueState{queue, true};
    if (!state || !plain_name(state->name)) return false;
    const Ipp request = request_for(c, IPP_OP_PRINT_JOB, state->name);
    if (!request) return false;
    c.add_string(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    c.add_string(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_TEXT);
    const Ipp answer = Connection(c, stop).exchange(request, "/printers/" + state->name, text);
    return answer && c.integer(c.find(answer.get(), "job-id", IPP_TAG_INTEGER), 0) > 0;
}

// Runs a call to the server beside the pump, within its limit; false when it
// did not end in time.
template <class Call>
bool bounded(Machine* machine, Call call) {
    const Cups* c = cups();
    if (c == nullptr) return false;
    auto answered = std::make_shared<bool>(false);
    const bool ended = run_bounded(machine, CALL_LIMIT_MS, [c, call, answered](StopSignal& stop) {
        // The callback is libcups' setting for the thread that calls it.
        c->set_password_cb(decline_password, nullptr);
        *answered = call(*c, stop);
    });
    return ended && *answered;
}

}  // namespace

std::optional<std::string> cups_queue_of(std::string_view printer) {
    if (!printer.starts_with(PREFIX)) return std::nullopt;
    return std::string(printer.substr(PREFIX.size()));
}

bool cups_queue_ready(const std::string& queue, Machine* machine) {
    return bounded(machine, [queue](const Cups& c, StopSignal& stop) {
        const std::optional<QueueState> state = queue_state(c, stop, queue);
        return state && state->ready;
    });
}

bool cups_print_text(const std::string& queue, std::string_view title, std::string_view utf8, Machine* machine) {
    return bounded(machine, [queue, name = std::string(title), text = std::string(utf8)](const Cups& c, StopSignal& stop) {
        return print_job(c, stop, queue, name, text);
    });
}

}  // namespace platform
